// What both window ports take from a form's description: the tab order,
// the control focused first, which menu items open menus, and the shortcut
// keys a window takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/form.h"

namespace {

// Tab stops out of the table's order, two of the same order, a control
// without one, and the first stop hidden.
// clang-format off
const ControlDesc kControls[] = {
    {.name = "label", .kind = ComponentKind::Label},
    {.name = "ok", .kind = ComponentKind::Button, .tabOrder = 2},
    {.name = "field", .kind = ComponentKind::Edit, .tabOrder = 1},
    {.name = "hidden", .kind = ComponentKind::Button, .tabOrder = 0, .visible = false},
    {.name = "cancel", .kind = ComponentKind::Button, .tabOrder = 2},
};
// clang-format on
// clang-format off
const MenuDesc kMenu[] = {
    {.name = "file"},
    {.name = "open", .parent = "file", .shortcut = "Ctrl+O"},
    {.name = "recent", .parent = "file"},
    {.name = "first", .parent = "recent"},
};
// clang-format on
const FormDesc kForm{.name = "test", .controls = kControls, .menu = kMenu};

TEST(FormDescription, TabOrderAndFirstFocus) {
  std::vector<std::string> order;
  for (const ControlDesc* c : TabStops(kForm)) order.push_back(c->name);
  EXPECT_EQ(order, (std::vector<std::string>{"hidden", "field", "ok", "cancel"}));
  Form form(kForm);
  ASSERT_NE(form.FirstTabStop(), nullptr);
  EXPECT_STREQ(form.FirstTabStop()->name, "field");
  form["hidden"].SetVisible(true);
  EXPECT_STREQ(form.FirstTabStop()->name, "hidden");
  for (const char* name : {"hidden", "field", "ok", "cancel"}) form[name].SetVisible(false);
  EXPECT_EQ(form.FirstTabStop(), nullptr);
}

TEST(FormDescription, SubmenusAndShortcutKeys) {
  EXPECT_TRUE(IsSubmenu(kForm, "file"));
  EXPECT_TRUE(IsSubmenu(kForm, "recent"));
  EXPECT_FALSE(IsSubmenu(kForm, "open"));
  const struct {
    const char* key;
    char letter;
  } cases[] = {{"Ctrl+O", 'O'}, {"Ctrl+Z", 'Z'}, {"Ctrl+o", 0}, {"Ctrl+OO", 0}, {"Alt+O", 0}, {"Ctrl+1", 0}, {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutLetter(c.key), c.letter) << c.key;
    if (c.letter) {
      EXPECT_EQ(ShortcutName(c.letter), c.key);
    }
  }
}

}  // namespace
