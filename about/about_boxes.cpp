// Names follow the window description.
#include "about/about_boxes.h"

#include <cctype>

#include "lookup/launch.h"
#include "texts/interface_text.h"

// Builds both About boxes from one macro-made control table and joins their link label to the
// shell. The address and the failure callback sit in a single static that both boxes share.
// SetAboutLink has to run before a box is constructed, because the constructor works out the
// label's text once. A click reads the shared address afresh, so a later SetAboutLink changes what
// opens but not the text already shown.
TAboutBox* AboutBox = nullptr;
TAboutBox1* AboutBox1 = nullptr;

namespace {

// The static is made on the first call, so SetAboutLink can assign through the reference however
// early it runs.
AboutLink& Link() {
  static AboutLink link;
  return link;
}

using K = ComponentKind;

const FontDesc kDialogFont{.face = "MS Sans Serif", .height = 11};

// The label fonts: Arial of the given height, with the box's character set.
constexpr FontDesc Arial(int height, bool cyrillic) {
  return FontDesc{.face = "Arial", .height = height, .cyrillic = cyrillic};
}
// Differs from the shared-state Link() above only by its parameters; the control table calls this
// one for a font.
constexpr FontDesc Link(int height, bool cyrillic) {
  return FontDesc{.face = "Arial", .height = height, .underline = true, .colour = 0x0000FF, .cyrillic = cyrillic};
}

const char* kNotice = "(c) 2026 Brindlemark developers";
const char* kNotice2 = "All rights reserved";

// clang-format off
// The two boxes differ only in caption, character set and two label sizes.
#define ABOUT_CONTROLS(cyr, versionW, versionH, versionFont, linkW, linkH, linkFont)                            \
  {                                                                                                           \
    {.name = "Panel1", .kind = K::Panel, .rect = {8, 8, 281, 161}},                                           \
    {.name = "ProductName", .kind = K::Label, .rect = {64, 16, 109, 15}, .caption = "Brindlemark",            \
     .font = Arial(12, cyr), .parent = "Panel1"},                                                             \
    {.name = "Version", .kind = K::Label, .rect = {184, 16, versionW, versionH}, .caption = "v 1.0",          \
     .font = Arial(versionFont, cyr), .parent = "Panel1"},                                                    \
    {.name = "Copyright", .kind = K::Label, .rect = {48, 40, 171, 15}, .caption = kNotice,                    \
     .font = Arial(12, cyr), .parent = "Panel1"},                                                             \
    {.name = "Label1", .kind = K::Label, .rect = {91, 64, 98, 15}, .caption = kNotice2,                       \
     .font = Arial(12, cyr), .parent = "Panel1"},                                                             \
    {.name = "Label2", .kind = K::Label, .rect = {67, 88, linkW, linkH}, .font = Link(linkFont, cyr),         \
     .onClick = "Label2Click", .parent = "Panel1", .linkCursor = true},                                       \
    {.name = "Bevel1", .kind = K::Bevel, .rect = {48, 122, 193, 9}, .parent = "Panel1",                       \
     .shape = BevelShape::TopLine, .style = BevelStyle::Lowered},                                             \
    {.name = "Label3", .kind = K::Label, .rect = {112, 136, 54, 15}, .caption = "FreeWare",                   \
     .font = Arial(12, cyr), .parent = "Panel1"},                                                             \
    {.name = "OKButton", .kind = K::Button, .rect = {111, 180, 75, 25}, .caption = "OK", .tabOrder = 0,       \
     .isDefault = true, .modalResult = 1},                                                                    \
  }
// clang-format on

const ControlDesc kAboutBoxControls[] = ABOUT_CONTROLS(false, 25, 15, 12, 134, 15, 12);
// Label2 has no caption in either table; the constructor fills it in.
const ControlDesc kAboutBox1Controls[] = ABOUT_CONTROLS(true, 27, 16, 13, 143, 16, 13);

// The box of the language's character set, captioned `caption`.
FormDesc AboutDesc(const char* name, const char* caption, std::span<const ControlDesc> controls) {
  // The span does not own the controls, so the array passed in has to outlive the description;
  // both arrays here last as long as the program.
  return {.name = name,
          .caption = caption,
          .clientWidth = 298,
          .clientHeight = 213,
          .font = kDialogFont,
          .border = BorderStyle::Dialog,
          .controls = controls};
}

// Stays below kDialogFont and the tables: globals of one file are initialised in order, and
// AboutDesc reads them.
const FormDesc kAboutBoxDesc = AboutDesc("AboutBox", "О программе", kAboutBoxControls);
const FormDesc kAboutBox1Desc = AboutDesc("AboutBox1", "About", kAboutBox1Controls);

}  // namespace

TAboutBox::TAboutBox() : TAboutBox(kAboutBoxDesc, kRussian) {}

namespace {

// A "file:" address, or a path ("/...", "Z:\...", "\\server\..."): on
// Windows the page shipped beside the program is opened by its path.
bool IsPageOnThisComputer(const std::string& address) {
  // Searching from position 0 only makes this a prefix test.
  if (address.rfind("file:", 0) == 0) return true;
  if (!address.empty() && (address[0] == '/' || address[0] == '\\')) return true;
  // The size test comes first so that the three reads stay in range: "C:\a" passes, "C:a" does
  // not. The cast matters because isalpha is undefined for the negative values that bytes above
  // 127 can have as char.
  const bool driveLetter = address.size() >= 3 && std::isalpha(static_cast<unsigned char>(address[0])) &&
                           address[1] == ':' && (address[2] == '\\' || address[2] == '/');
  return driveLetter;
}

}  // namespace

std::string AboutLinkText(std::int32_t language, const std::string& address) {
  // The pages installed with the program have long addresses, and a path
  // in the ANSI code page is no text to show.
  if (IsPageOnThisComputer(address)) return HomePageLinkText(language);
  // Counted in characters, not bytes; an address of exactly 28 is still shown whole.
  if (Utf8Length(address) <= kAboutLinkLength) return address;
  // The ellipsis takes one place: head is 27 / 2 = 13 and tail is 28 - 1 - 13 = 14. Of a
  // 40-character address, skip is 26, so characters 14 to 26 give way to the ellipsis.
  const std::size_t head = (kAboutLinkLength - 1) / 2, tail = kAboutLinkLength - 1 - head;
  const std::size_t skip = Utf8Length(address) - tail;
  // The byte length of the skipped prefix tells where the tail starts, so a character of several
  // bytes is not split.
  return std::string(Utf8Prefix(address, head)) + "\u2026" +
         std::string(address.substr(Utf8Prefix(address, skip).size()));
}

void SetAboutLink(AboutLink link) { Link() = std::move(link); }

TAboutBox::TAboutBox(const FormDesc& desc, std::int32_t language) : Form(desc) {
  // The name must equal the onClick text of Label2 in the table; it is a string, so the compiler
  // cannot catch a mismatch.
  Bind("Label2Click", &TAboutBox::Label2Click);
  (*this)["Label2"].SetCaption(AboutLinkText(language, Link().address));
}

TAboutBox1::TAboutBox1() : TAboutBox(kAboutBox1Desc, kEnglish) {}

void TAboutBox::Label2Click(Component&) {
  // The callback is tested first because calling an empty std::function throws.
  if (auto failure = OpenWithShell(this, Link().address); failure && Link().launchFailed) Link().launchFailed(*failure);
}
