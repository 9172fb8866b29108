// Names follow the window description: components and handlers keep the
// names of the form they describe.
#include "app/main_window_description.h"

#include "texts/interface_text.h"  // EXAMPLE_DOMAIN

namespace {

using K = ComponentKind;
// Marks what belongs to the Russian interface. Each Russian button has an English twin at the same
// rectangle that names the same handler: Button4 and Button14 both sit at {24, 144, 137, 25} and
// name Button4Click. A button that is moved or given another handler therefore needs the same
// change in its twin, or the two languages drift apart. In the menu only the top entries carry the
// mark. Their children name none and hang on it through the parent name, so "N1" is tied to
// Russian by way of "eee", and a new child needs the right parent rather than a mark.
constexpr LanguageSet Ru = LanguageSet::Russian;
// The English counterpart, with three differences to keep in mind when pairing entries. Twin
// buttons share a place and a handler but not a tab position: Button4 has 5 and Button14 has 15,
// so tab numbers stay distinct over the whole table. The label pairs have rectangles of their own,
// as the texts differ in width: Label1 is 71 wide from 472, Label3 is 94 wide from 464. Menu twins
// repeat the shortcut but name separate handlers: Ctrl+O leads to N1Click under "eee" and to
// Clipboard1Click under "File1", so a changed command has to be followed through both.
constexpr LanguageSet En = LanguageSet::English;

// The window's font and the fonts its controls name.
const FontDesc kWindowFont{.face = "MS Sans Serif", .height = 11};
// As tall as the window font, but with the Cyrillic flag set, which the Russian captions need and
// kWindowFont leaves at its default. The English twins of the Russian buttons name it as well, so
// a button keeps its look when the language changes. Label5 also takes it, a label without a
// caption here, whose text comes only at run time. Controls that name no font, such as Button8 and
// Label1, have plain Latin captions; giving one of them a Russian caption means naming this font
// too. The fonts stand above the tables because objects of one source file are initialised from
// top to bottom.
const FontDesc kArial11{.face = "Arial", .height = 11, .cyrillic = true};
// Used by Edit1 alone, the field whose text becomes the site query: two units taller than the
// other fonts and bold, so that the typed address stands out. The colour is zero in every channel,
// which is black in whatever order the channels are read. The Cyrillic flag matters because the
// field takes whatever is typed or pasted from the clipboard, not only Latin addresses. Edit2 does
// not name this font, although its rectangle, 256 to 401 across and 32 to 53 down, lies wholly
// within that of Edit1, 184 to 417 and 32 to 56.
const FontDesc kEditFont{.face = "Arial", .height = 13, .bold = true, .colour = 0x000000, .cyrillic = true};

#define EDIT1_HINT "example:   " EXAMPLE_DOMAIN "     www." EXAMPLE_DOMAIN "     http://www." EXAMPLE_DOMAIN " "

// clang-format off
const ControlDesc kControls[] = {
    {.name = "Bevel1", .kind = K::Bevel, .rect = {8, 0, 585, 9}, .shape = BevelShape::TopLine,
     .style = BevelStyle::Lowered},
    {.name = "Bevel2", .kind = K::Bevel, .rect = {8, 80, 169, 153}},
    {.name = "Bevel3", .kind = K::Bevel, .rect = {424, 80, 169, 153}},
    {.name = "Bevel4", .kind = K::Bevel, .rect = {8, 19, 585, 49}},
    {.name = "Label1", .kind = K::Label, .rect = {472, 96, 71, 13}, .caption = "Input data from", .language = En},
    {.name = "Label2", .kind = K::Label, .rect = {480, 110, 57, 13}, .caption = "choosen file", .language = En},
    {.name = "Bevel5", .kind = K::Bevel, .rect = {184, 80, 233, 153}},
    {.name = "Label3", .kind = K::Label, .rect = {464, 96, 94, 14}, .caption = "Исходные данные",
     .font = kArial11, .language = Ru},
    {.name = "Label4", .kind = K::Label, .rect = {456, 110, 110, 14}, .caption = "из выбранного файла",
     .font = kArial11, .language = Ru},
    {.name = "Edit1", .kind = K::Edit, .rect = {184, 32, 233, 24}, .caption = "Edit1", .font = kEditFont,
     .tabOrder = 0, .maxLength = 500, .hint = EDIT1_HINT},
    {.name = "Button1", .kind = K::Button, .rect = {440, 32, 137, 25}, .caption = "ТИЦ из строки ввода",
     .font = kArial11, .tabOrder = 1, .onClick = "Button1Click", .language = Ru},
    {.name = "Button2", .kind = K::Button, .rect = {24, 32, 137, 25}, .caption = "ТИЦ из буфера обмена",
     .font = kArial11, .tabOrder = 2, .onClick = "Button2Click", .language = Ru},
    {.name = "Edit2", .kind = K::Edit, .rect = {256, 32, 145, 21}, .caption = "Edit2", .tabOrder = 3},
    {.name = "Button3", .kind = K::Button, .rect = {24, 104, 137, 25}, .caption = "Файл исходных данных",
     .font = kArial11, .tabOrder = 4, .onClick = "Button3Click", .language = Ru},
    {.name = "Button4", .kind = K::Button, .rect = {24, 144, 137, 25}, .caption = "Извлечь WWW адреса",
     .font = kArial11, .tabOrder = 5, .onClick = "Button4Click", .language = Ru},
    {.name = "Button5", .kind = K::Button, .rect = {24, 184, 137, 25}, .caption = "Определить  ТИЦ",
     .font = kArial11, .tabOrder = 6, .onClick = "Button5Click", .language = Ru},
    {.name = "Button6", .kind = K::Button, .rect = {440, 144, 137, 25}, .caption = "Извлечь WWW адреса",
     .font = kArial11, .tabOrder = 7, .onClick = "Button6Click", .language = Ru},
    {.name = "Button7", .kind = K::Button, .rect = {440, 184, 137, 25}, .caption = "Определить  ТИЦ",
     .font = kArial11, .tabOrder = 8, .onClick = "Button7Click", .language = Ru},
    {.name = "Button8", .kind = K::Button, .rect = {8, 2, 55, 17}, .caption = "Russian", .tabOrder = 9,
     .onClick = "Button8Click"},
    {.name = "Button9", .kind = K::Button, .rect = {63, 2, 55, 17}, .caption = "English", .tabOrder = 10,
     .onClick = "Button9Click"},
    {.name = "Button10", .kind = K::Button, .rect = {24, 104, 137, 25}, .caption = "Input data file",
     .font = kArial11, .tabOrder = 11, .onClick = "Button3Click", .language = En},
    {.name = "Button11", .kind = K::Button, .rect = {24, 184, 137, 25}, .caption = "Count  TIC",
     .font = kArial11, .tabOrder = 12, .onClick = "Button5Click", .language = En},
    {.name = "Button12", .kind = K::Button, .rect = {440, 144, 137, 25}, .caption = "Extract WWW addresses",
     .font = kArial11, .tabOrder = 13, .onClick = "Button6Click", .language = En},
    {.name = "Button13", .kind = K::Button, .rect = {440, 184, 137, 25}, .caption = "Count  TIC",
     .font = kArial11, .tabOrder = 14, .onClick = "Button7Click", .language = En},
    {.name = "Button14", .kind = K::Button, .rect = {24, 144, 137, 25}, .caption = "Extract WWW addresses",
     .font = kArial11, .tabOrder = 15, .onClick = "Button4Click", .language = En},
    {.name = "Button15", .kind = K::Button, .rect = {24, 32, 137, 25}, .caption = "TIC  from clipboard",
     .font = kArial11, .tabOrder = 16, .onClick = "Button2Click", .language = En},
    {.name = "Button16", .kind = K::Button, .rect = {440, 32, 137, 25}, .caption = "TIC from input field",
     .font = kArial11, .tabOrder = 17, .onClick = "Button1Click", .language = En},
    // Inside the middle panel, empty until a run passes links over.
    {.name = "Label5", .kind = K::Label, .rect = {192, 150, 217, 76}, .font = kArial11, .visible = false,
     .wrap = true},
};
// clang-format on

// clang-format off
const MenuDesc kMenu[] = {
    {.name = "eee", .caption = "Файл  ", .language = Ru},
    {.name = "N1", .parent = "eee", .caption = "тИЦ из буфера обмена", .shortcut = "Ctrl+O", .onClick = "N1Click"},
    {.name = "N16", .parent = "eee", .caption = "-"},
    {.name = "N2", .parent = "eee", .caption = "тИЦ из строки ввода", .shortcut = "Ctrl+A", .onClick = "N2Click"},
    {.name = "N7", .parent = "eee", .caption = "-"},
    {.name = "afq1", .parent = "eee", .caption = "Файл исходных данных", .shortcut = "Ctrl+I",
     .onClick = "afq1Click"},
    {.name = "N41", .parent = "eee", .caption = "Открыть каталог данных", .onClick = "N41Click"},
    {.name = "WWW1", .parent = "eee", .caption = "Извлечь WWW адреса", .shortcut = "Ctrl+W",
     .onClick = "WWW1Click"},
    {.name = "N8", .parent = "eee", .caption = "Определить тИЦ", .shortcut = "Ctrl+T", .onClick = "N8Click"},
    {.name = "N3", .parent = "eee", .caption = "-"},
    {.name = "WWW2", .parent = "eee", .caption = "Извлечь WWW адреса", .shortcut = "Ctrl+X",
     .onClick = "WWW2Click"},
    {.name = "N10", .parent = "eee", .caption = "Определить тИЦ", .shortcut = "Ctrl+Z", .onClick = "N10Click"},
    {.name = "N30", .parent = "eee", .caption = "-"},
    {.name = "N29", .parent = "eee", .caption = "Изменения с прошлого отчёта", .shortcut = "Ctrl+H",
     .onClick = "N29Click"},
    {.name = "N9", .parent = "eee", .caption = "-"},
    {.name = "N4", .parent = "eee", .caption = "Выход", .onClick = "N4Click"},

    {.name = "File1", .caption = "File  ", .language = En},
    {.name = "Clipboard1", .parent = "File1", .caption = "TIC from clipboard", .shortcut = "Ctrl+O",
     .onClick = "Clipboard1Click"},
    {.name = "N17", .parent = "File1", .caption = "-"},
    {.name = "Inputstring1", .parent = "File1", .caption = "TIC from input field", .shortcut = "Ctrl+A",
     .onClick = "Inputstring1Click"},
    {.name = "N12", .parent = "File1", .caption = "-"},
    {.name = "Inputdatafile1", .parent = "File1", .caption = "Input data file", .shortcut = "Ctrl+I",
     .onClick = "Inputdatafile1Click"},
    {.name = "Opendatafolder1", .parent = "File1", .caption = "Open data folder", .onClick = "Opendatafolder1Click"},
    {.name = "Etr1", .parent = "File1", .caption = "Extract WWW addresses", .shortcut = "Ctrl+W",
     .onClick = "Etr1Click"},
    {.name = "CountTIC1", .parent = "File1", .caption = "Count TIC", .shortcut = "Ctrl+T",
     .onClick = "CountTIC1Click"},
    {.name = "N13", .parent = "File1", .caption = "-"},
    {.name = "EtractWWWaddresses1", .parent = "File1", .caption = "Etract WWW addresses", .shortcut = "Ctrl+X",
     .onClick = "EtractWWWaddresses1Click"},
    {.name = "CountTIC2", .parent = "File1", .caption = "Count TIC", .shortcut = "Ctrl+Z",
     .onClick = "CountTIC2Click"},
    {.name = "N31", .parent = "File1", .caption = "-"},
    {.name = "Changes1", .parent = "File1", .caption = "Changes since the previous report", .shortcut = "Ctrl+H",
     .onClick = "Changes1Click"},
    {.name = "N11", .parent = "File1", .caption = "-"},
    {.name = "Exit1", .parent = "File1", .caption = "Exit", .onClick = "Exit1Click"},

    {.name = "ss", .caption = "Settings", .language = En},
    {.name = "Brauser1", .parent = "ss", .caption = "Browser"},
    {.name = "SS4", .parent = "Brauser1", .caption = "MS Internet Explorer", .onClick = "SS4Click"},
    {.name = "SS5", .parent = "Brauser1", .caption = "Other", .onClick = "SS5Click"},
    {.name = "Interfacelanguage1", .parent = "ss", .caption = "Language"},
    {.name = "Russian1", .parent = "Interfacelanguage1", .caption = "Russian", .onClick = "Russian1Click"},
    {.name = "English1", .parent = "Interfacelanguage1", .caption = "English", .onClick = "English1Click"},
    {.name = "Repetitionofnames1", .parent = "ss", .caption = "Repetition of names"},
    {.name = "No", .parent = "Repetitionofnames1", .caption = "Yes", .onClick = "NoClick"},
    {.name = "Yes", .parent = "Repetitionofnames1", .caption = "No", .onClick = "YesClick"},
    {.name = "Httpslinks1", .parent = "ss", .caption = "https links: Yes", .onClick = "Httpslinks1Click"},
    {.name = "Httpslinks2", .parent = "ss", .caption = "https links: No", .onClick = "Httpslinks2Click"},
    {.name = "N42", .parent = "ss", .caption = "-"},
    {.name = "Datafolder1", .parent = "ss", .caption = "Data folder…", .onClick = "Datafolder1Click"},

    {.name = "Help1", .caption = "Help", .language = En},
    {.name = "HelponWEB1", .parent = "Help1", .caption = "Help on WEB", .onClick = "HelponWEB1Click"},
    {.name = "N15", .parent = "Help1", .caption = "-"},
    {.name = "About1", .parent = "Help1", .caption = "About", .onClick = "About1Click"},

    {.name = "N18", .caption = "Настройки", .language = Ru},
    {.name = "N19", .parent = "N18", .caption = "Браузер"},
    {.name = "RR", .parent = "N19", .caption = "MS Internet Explorer", .onClick = "RRClick"},
    {.name = "N20", .parent = "N19", .caption = "Другой", .onClick = "N20Click"},
    {.name = "N21", .parent = "N18", .caption = "Язык"},
    {.name = "N22", .parent = "N21", .caption = "Русский", .onClick = "N22Click"},
    {.name = "N23", .parent = "N21", .caption = "Английский", .onClick = "N23Click"},
    {.name = "N24", .parent = "N18", .caption = "Повтор имен"},
    {.name = "N25", .parent = "N24", .caption = "Есть", .onClick = "N25Click"},
    {.name = "N26", .parent = "N24", .caption = "Нет", .onClick = "N26Click"},
    {.name = "N27", .parent = "N18", .caption = "Ссылки https: Есть", .onClick = "N27Click"},
    {.name = "N28", .parent = "N18", .caption = "Ссылки https: Нет", .onClick = "N28Click"},
    {.name = "N43", .parent = "N18", .caption = "-"},
    {.name = "N40", .parent = "N18", .caption = "Каталог данных…", .onClick = "N40Click"},

    {.name = "N5", .caption = "Справка", .language = Ru},
    {.name = "Web1", .parent = "N5", .caption = "Справка на Web", .onClick = "Web1Click"},
    {.name = "N14", .parent = "N5", .caption = "-"},
    {.name = "N6", .parent = "N5", .caption = "О программе", .onClick = "N6Click"},
};
// clang-format on

}  // namespace

// Outer size 609 × 287 with the frame, title bar and menu bar of the
// classic desktop taken off: a client area of 601 × 241 below the menu bar.
const FormDesc kForm1Desc{
    .name = "Form1",
    .caption = "Brindlemark v1.0",
    .clientWidth = 601,
    .clientHeight = 241,
    .font = kWindowFont,
    .border = BorderStyle::Sizeable,
    .centred = true,
    .controls = kControls,
    .menu = kMenu,
    .acceptFiles = true,
};
