// A small form model in the manner of a form file: every window is built from
// a description (tables of controls and menu items) into components that carry
// the runtime properties (caption, visibility, check mark, text). The logic of
// a window works only on these components; a view (Qt widgets, or nothing at
// all in tests) mirrors them on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

enum class ComponentKind { Bevel, Label, Edit, Button, Panel, Menu, MenuItem, Separator };
enum class BevelShape { Box, TopLine };
enum class BevelStyle { Raised, Lowered };
enum class BorderStyle { Sizeable, Dialog };
// The interface language whose set a control or menu belongs to; the
// language switch shows one set and hides the other.
enum class LanguageSet { Both, Russian, English };

struct FontDesc {
  std::string face;  // empty: the form's font
  int height = 0;    // character height in pixels; 0: the form's
  bool bold = false;
  bool underline = false;
  std::uint32_t colour = 0;  // 0xRRGGBB
  bool cyrillic = false;     // character set of the font
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// One row of a window's control table.
struct ControlDesc {
  const char* name = "";
  ComponentKind kind = ComponentKind::Label;
  Rect rect;
  const char* caption = "";
  FontDesc font;
  int tabOrder = -1;         // -1: not a tab stop
  const char* onClick = "";  // handler name, "" for none
  const char* parent = "";   // "" for the form itself, else a panel's name
  BevelShape shape = BevelShape::Box;
  BevelStyle style = BevelStyle::Raised;
  int maxLength = 0;  // edits only; 0: unlimited
  const char* hint = "";
  bool visible = true;
  bool isDefault = false;   // the button that Enter presses
  int modalResult = 0;      // a button that closes a modal form with this result
  bool linkCursor = false;  // hand-point cursor
  bool wrap = false;        // labels: the text breaks into lines within the rectangle
  LanguageSet language = LanguageSet::Both;
};

// One row of a window's menu table, in menu order. Top-level menus have no parent.
struct MenuDesc {
  const char* name = "";
  const char* parent = "";    // "" for a top-level menu
  const char* caption = "";   // "-" is a separator line
  const char* shortcut = "";  // key name, "Ctrl+O"
  const char* onClick = "";
  LanguageSet language = LanguageSet::Both;
};

struct FormDesc {
  const char* name = "";
  const char* caption = "";
  int clientWidth = 0;
  int clientHeight = 0;
  FontDesc font;
  BorderStyle border = BorderStyle::Sizeable;
  bool centred = true;
  std::span<const ControlDesc> controls;
  std::span<const MenuDesc> menu;
  bool acceptFiles = false;  // files dropped on the window go to Form::FilesDropped
};

class Form;

// --- What both window ports compute from a description ----------------------

// The controls that Tab visits, in their tab order (ties in the table's order).
std::vector<const ControlDesc*> TabStops(const FormDesc& desc);
// True when other items of the menu name this one as their parent.
bool IsSubmenu(const FormDesc& desc, std::string_view name);
// The shortcut keys that a window takes itself: Ctrl and a letter, named as
// the menu table names them ("Ctrl+O"). The letter of such a name, else 0.
char ShortcutLetter(std::string_view key);
std::string ShortcutName(char letter);

class Component {
 public:
  Component(Form& owner, const ControlDesc& desc);
  Component(Form& owner, const MenuDesc& desc);

  const std::string& Name() const { return name_; }
  ComponentKind Kind() const { return kind_; }
  Form& Owner() const { return owner_; }
  const ControlDesc* Control() const { return control_; }
  const MenuDesc* MenuItem() const { return menu_; }

  const std::string& Caption() const { return caption_; }
  bool Visible() const { return visible_; }
  bool Checked() const { return checked_; }
  const std::string& Text() const { return text_; }  // UTF-8
  int MaxLength() const { return maxLength_; }
  LanguageSet Language() const;

  void SetCaption(std::string_view utf8);
  void SetVisible(bool v);
  void SetChecked(bool v);
  // Sets the text of an edit, cut to its maximum length in characters.
  void SetText(std::string_view utf8);
  // The field's paste as a single-line edit does it: the first line of the
  // clipboard text replaces the selection (here: is inserted at the end),
  // within the maximum length.
  void PasteText(std::string_view clipboard);
  // The view reports what the user typed; no echo back to the view.
  void TextEditedByUser(std::string_view utf8);

 private:
  void Changed();

  Form& owner_;
  std::string name_;
  ComponentKind kind_;
  const ControlDesc* control_ = nullptr;
  const MenuDesc* menu_ = nullptr;
  std::string caption_;
  bool visible_ = true;
  bool checked_ = false;
  std::string text_;
  int maxLength_ = 0;
};

// A form's window on the screen (or a stand-in for it): told of every
// change, it shows the form and closes it, and it runs the clicks that come
// from the screen.
class FormView {
 public:
  virtual ~FormView() = default;
  virtual void ComponentChanged(Component& c) = 0;
  // Shows the form modally and returns its modal result.
  virtual int ShowModal() = 0;
  virtual void Close() = 0;

  // Runs the component's click handler as a click or its shortcut key does:
  // an exception that escapes the handler is shown in the application's
  // exception box and the program goes on.
  void ClickFromScreen(Form& form, std::string_view componentName);
  // Hands files dropped on the window (full paths, in the system's bytes)
  // to the form, an exception shown as for a click.
  void DropFromScreen(Form& form, const std::vector<std::string>& paths);

 protected:
  virtual void ShowException(const std::string& message) = 0;
};

class Form {
 public:
  using Handler = std::function<void(Component& sender)>;

  explicit Form(const FormDesc& desc);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const FormDesc& Desc() const { return desc_; }
  const std::string& Caption() const { return caption_; }

  // The component of that name; throws std::out_of_range when there is none.
  Component& operator[](std::string_view name) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Runs the click handler bound to the component (see
  // FormView::ClickFromScreen for a click from the screen).
  void Click(std::string_view componentName);
  bool HasHandler(std::string_view handlerName) const;

  // The creation handler, run by the application after the constructor.
  virtual void FormCreate(Form& sender);
  // Files dropped on a window whose description accepts files.
  virtual void FilesDropped(const std::vector<std::string>& paths) { (void)paths; }
  // Whether a drop would be taken now: the window answers a drag with it at
  // once, and runs FilesDropped afterwards.
  virtual bool TakesFiles() const { return true; }

  // The visible menu item that carries this shortcut key ("Ctrl+O"): the one
  // whose top-level menu is shown; null when there is none.
  Component* ShortcutTarget(std::string_view key) const;

  // The first tab stop whose component is visible: the control that has the
  // focus when the window shows; null when there is none.
  const ControlDesc* FirstTabStop() const;

  // Shows the form modally through its view and returns its modal result
  // (0 without a view).
  int ShowModal();
  void Close();

  void SetView(FormView* view) { view_ = view; }
  FormView* View() const { return view_; }

 protected:
  void Bind(std::string handlerName, Handler handler);
  // Convenience for member functions: Bind("Button1Click", &TForm1::Button1Click).
  template <class T>
  void Bind(std::string handlerName, void (T::*method)(Component&)) {
    T* self = static_cast<T*>(this);
    Bind(std::move(handlerName), [self, method](Component& s) { (self->*method)(s); });
  }

 private:
  friend class Component;
  void Notify(Component& c);

  const FormDesc& desc_;
  std::string caption_;
  std::vector<std::unique_ptr<Component>> components_;
  std::map<std::string, Component*, std::less<>> byName_;
  std::map<std::string, Handler, std::less<>> handlers_;
  FormView* view_ = nullptr;
};
