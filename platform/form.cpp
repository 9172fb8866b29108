/*
 * Builds a form's components from its description, keeps their state and runs the handlers bound
 * by name. A setter stores the new value first and then tells the view, if there is one, through
 * Changed and Notify. Clicks and dropped files from the screen enter through FormView, which turns
 * exceptions into messages. Components point into the entries of the FormDesc, so those entries
 * must outlive the form.
 */
#include "platform/form.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

Component::Component(Form& owner, const ControlDesc& desc)
    : owner_(owner),
      name_(desc.name),
      kind_(desc.kind),
      control_(&desc),
      caption_(desc.caption),
      visible_(desc.visible),
      maxLength_(desc.maxLength) {
  // An edit field's caption is its starting text. It is stored directly, since SetText would call
  // into a form still being built.
  if (kind_ == ComponentKind::Edit) text_ = desc.caption;
}

Component::Component(Form& owner, const MenuDesc& desc)
    : owner_(owner),
      name_(desc.name),
      kind_(std::string_view(desc.caption) == "-" ? ComponentKind::Separator : ComponentKind::MenuItem),
      menu_(&desc),
      caption_(desc.caption) {}

void Component::Changed() { owner_.Notify(*this); }

void Component::SetCaption(std::string_view utf8) {
  caption_ = utf8;
  Changed();
}

LanguageSet Component::Language() const {
  return control_ ? control_->language : menu_ ? menu_->language : LanguageSet::Both;
}

void Component::SetVisible(bool v) {
  visible_ = v;
  Changed();
}

void Component::SetChecked(bool v) {
  checked_ = v;
  Changed();
}

// A maxLength_ of 0 or less means no limit.
void Component::SetText(std::string_view utf8) {
  text_ = maxLength_ > 0 ? Utf8Prefix(utf8, static_cast<std::size_t>(maxLength_)) : utf8;
  Changed();
}

// Appends the clipboard's first line to the end of the text; a clipboard that starts with a line
// break adds nothing.
void Component::PasteText(std::string_view clipboard) {
  std::string_view line = clipboard.substr(0, clipboard.find_first_of("\r\n"));
  std::string joined = text_;
  if (maxLength_ > 0) {
    // The text may already exceed the limit, as TextEditedByUser does not cut it. The min keeps
    // the unsigned subtraction from wrapping: with a limit of 10, length 7 leaves 3 and length 12
    // leaves 0.
    std::size_t room = static_cast<std::size_t>(maxLength_) - std::min<std::size_t>(Utf8Length(joined), maxLength_);
    line = Utf8Prefix(line, room);
  }
  joined += line;
  text_ = std::move(joined);
  Changed();
}

// Sends no notice, unlike SetText: the text comes from the screen, which already shows it.
void Component::TextEditedByUser(std::string_view utf8) { text_ = utf8; }

Form::Form(const FormDesc& desc) : desc_(desc), caption_(desc.caption) {
  for (const ControlDesc& c : desc.controls) components_.push_back(std::make_unique<Component>(*this, c));
  for (const MenuDesc& m : desc.menu) components_.push_back(std::make_unique<Component>(*this, m));
  // Controls and menu entries share one set of names, so operator[] finds either kind.
  for (auto& c : components_) byName_.emplace(c->Name(), c.get());
}

Form::~Form() = default;

Component& Form::operator[](std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) throw std::out_of_range("no component " + std::string(name));
  return *it->second;
}

void Form::Bind(std::string handlerName, Handler handler) { handlers_[std::move(handlerName)] = std::move(handler); }

bool Form::HasHandler(std::string_view handlerName) const { return handlers_.find(handlerName) != handlers_.end(); }

void Form::Click(std::string_view componentName) {
  Component& c = (*this)[componentName];
  // onClick must point to a string even where nothing is to run, because a string_view is made
  // from it. A name with no bound handler makes the click do nothing.
  const char* handler = c.Control() ? c.Control()->onClick : c.MenuItem()->onClick;
  auto it = handlers_.find(std::string_view(handler));
  if (it != handlers_.end()) it->second(c);
}

void FormView::ClickFromScreen(Form& form, std::string_view componentName) {
  try {
    form.Click(componentName);
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

void FormView::DropFromScreen(Form& form, const std::vector<std::string>& paths) {
  try {
    form.FilesDropped(paths);
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

void Form::FormCreate(Form&) {}

Component* Form::ShortcutTarget(std::string_view key) const {
  for (const auto& c : components_) {
    const MenuDesc* m = c->MenuItem();
    if (!m || key != m->shortcut) continue;
    // Climb to the top-level menu; every menu on the way must be shown.
    const Component* at = c.get();
    bool shown = at->Visible();
    // An empty parent marks the top level. Each parent must name a menu entry, as an unknown name
    // throws, and the chain must not form a circle.
    while (shown && *at->MenuItem()->parent) {
      at = &(*this)[at->MenuItem()->parent];
      shown = at->Visible();
    }
    // A hidden match does not end the search, so a later entry with the same key can still answer.
    if (shown) return c.get();
  }
  return nullptr;
}

const ControlDesc* Form::FirstTabStop() const {
  // The order comes from the description, but visibility is the component's current one.
  for (const ControlDesc* desc : TabStops(desc_))
    if ((*this)[desc->name].Visible()) return desc;
  return nullptr;
}

std::vector<const ControlDesc*> TabStops(const FormDesc& desc) {
  std::vector<const ControlDesc*> stops;
  for (const ControlDesc& c : desc.controls)
    if (c.tabOrder >= 0) stops.push_back(&c);
  // Stable, so controls with equal tabOrder keep their described order: 2, -1, 0, 2 gives the
  // third, first and fourth. The pointers refer into desc.controls.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const ControlDesc* a, const ControlDesc* b) { return a->tabOrder < b->tabOrder; });
  return stops;
}

bool IsSubmenu(const FormDesc& desc, std::string_view name) {
  for (const MenuDesc& m : desc.menu)
    if (name == m.parent) return true;
  return false;
}

char ShortcutLetter(std::string_view key) {
  // The size test comes first so that key[5] exists. "Ctrl+S" gives 'S'; "Ctrl+s" and "Ctrl+F5"
  // give 0.
  if (key.size() != 6 || !key.starts_with("Ctrl+") || key[5] < 'A' || key[5] > 'Z') return 0;
  return key[5];
}

std::string ShortcutName(char letter) { return std::string("Ctrl+") + letter; }

int Form::ShowModal() { return view_ ? view_->ShowModal() : 0; }

void Form::Close() {
  if (view_) view_->Close();
}

void Form::Notify(Component& c) {
  if (view_) view_->ComponentChanged(c);
}
