// Files on Windows: every line end written is stored as CR LF; the
// program's own files read back as they were written, a host that ends in
// CR included; sources read as on Linux; paths are Unicode (UTF-8) inside,
// so that a folder of any name works, and the settings files keep them in
// the ANSI code page, so that one written on a Russian Windows names the
// same folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "about/help_addresses.h"
#include "platform/program_path.h"
#include "platform/file_streams.h"
#include "platform/native_file.h"
#include "platform/windows/wide_text.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "texts/interface_text.h"

namespace {

struct Written {
  const char* name;
  std::string bytes;   // what the program writes
  std::string stored;  // what the file holds
};

const std::vector<Written> kWritten = {
    {"lines", "a.ru\nb.ru\n", "a.ru\r\nb.ru\r\n"},
    {"host_ending_in_cr", "c.ru\r\nd.ru\n", "c.ru\r\r\nd.ru\r\n"},
    {"no_final_end", "a\nlast", "a\r\nlast"},
    {"empty_lines", "\n\n", "\r\n\r\n"},
    {"ctrl_z_and_nul", std::string("x\x1a\0y\n", 5), std::string("x\x1a\0y\r\n", 6)},
    {"lone_cr", "a\rb\n", "a\rb\r\n"},
    {"nothing", "", ""},
};

// Every line that reading the file in reads of `limit` gives, joined.
std::string ReadAll(const std::string& path, LineEnds mode, std::size_t limit,
                    std::vector<std::string>* lines = nullptr) {
  LineReader reader;
  EXPECT_FALSE(reader.Open(path, mode).has_value());
  std::string all;
  std::string_view line;
  while (reader.ReadLine(line, limit)) {
    all += line;
    if (lines) lines->emplace_back(line);
  }
  EXPECT_FALSE(reader.Error().has_value());
  return all;
}

TEST(WindowsFiles, LineEndsAreStoredAsCrLfAndReadBackAsWritten) {
  TempDir dir;
  for (const Written& w : kWritten) {
    SCOPED_TRACE(w.name);
    const std::string path = dir / "out.txt";
    ByteWriter writer;
    ASSERT_FALSE(writer.Open(path).has_value());
    // In two pieces, the second through the reserved room, as the report writer does.
    writer.Write(std::string_view(w.bytes).substr(0, w.bytes.size() / 2));
    const std::string_view rest = std::string_view(w.bytes).substr(w.bytes.size() / 2);
    char* room = writer.Reserve(rest.size());
    std::copy(rest.begin(), rest.end(), room);
    writer.Commit(rest.size());
    ASSERT_FALSE(writer.Close().has_value());
    EXPECT_EQ(ReadFile(path), w.stored);
    for (std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{99}})
      EXPECT_EQ(ReadAll(path, LineEnds::Raw, limit), w.bytes) << "reads of " << limit;
  }
}

TEST(WindowsFiles, AppendingStoresCrLfToo) {
  TempDir dir;
  const std::string path = dir / "names.txt";
  for (const char* name : {"a.ru\n", "b.ru\n"}) {
    ByteWriter writer;
    ASSERT_FALSE(writer.Open(path, ByteWriter::Mode::Append).has_value());
    writer.Write(name);
    ASSERT_FALSE(writer.Close().has_value());
  }
  EXPECT_EQ(ReadFile(path), "a.ru\r\nb.ru\r\n");
}

// A source's lines, and where reads of at most 4 characters cut them: the
// same as Linux gives for the same bytes.
TEST(WindowsFiles, SourcesReadAsOnLinux) {
  TempDir dir;
  const std::string path = dir / "source.txt";
  WriteFile(path, "ab\r\ncdef\r\nx\ry\x1az\r\n\r\nlast");
  std::vector<std::string> lines;
  ReadAll(path, LineEnds::Translate, 4, &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab\n", "cdef", "\n", "x\ry\x1a", "z\n", "\n", "last"}));
}

TEST(WindowsFiles, AFolderIsNotReadAsAFile) {
  TempDir dir;
  LineReader reader;
  const auto error = reader.Open(dir.Path(), LineEnds::Translate);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(PlainReasonText(error->code), "Is a directory");
}

TEST(WindowsFiles, AMissingFileIsReportedAsOnLinux) {
  TempDir dir;
  LineReader reader;
  const auto error = reader.Open(dir / "missing.txt", LineEnds::Translate);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->action, FileAction::Open);
  EXPECT_EQ(PlainReasonText(error->code), "No such file or directory");
}

// A file that another program holds open without sharing it (a spreadsheet
// open in its program) is "in use", in the interface's language, not a
// refused permission.
TEST(WindowsFiles, AFileHeldByAnotherProgramIsInUse) {
  TempDir dir;
  const std::string path = dir / "out.html";
  WriteFile(path, "an earlier report");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  LineReader reader;
  const auto error = reader.Open(path, LineEnds::Translate);
  CloseHandle(held);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, native::kFileInUse);
  EXPECT_EQ(PlainReasonText(error->code), "the file is in use by another program");
  EXPECT_EQ(FileWarningText(kRussian, error->action, path, error->code),
            "Не удалось открыть файл\n" + path + "\n\nФайл занят другой программой");
}

// "Данные" in code page 1251, as a Russian Windows stores it.
const std::string kFolderCp1251 = "\xC4\xE0\xED\xED\xFB\xE5";

// A file's bytes, by a path in UTF-8 (the test helpers take ANSI paths).
std::string ReadWide(const std::string& path) {
  HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(h, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(h);
  return bytes;
}

void WriteWide(const std::string& path, std::string_view bytes) {
  HANDLE h =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
}

TEST_F(AppTest, ADataDirectoryInTheAnsiCodePageIsUsedAsItIs) {
  if (GetACP() != 1251) GTEST_SKIP() << "needs the Russian ANSI code page (LANG=ru_RU.UTF-8 under Wine)";
  const std::wstring folder = std::wstring(dir.Path().begin(), dir.Path().end()) + L"\\Данные";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::string dataDir = dir.Path() + "\\" + kFolderCp1251 + "\\";
  // The program's paths are Unicode: the folder as UTF-8.
  const std::string dataDirUtf8 = dir.Path() + "\\Данные\\";
  WriteFile(dir / "sett.txt", dataDir);
  WriteFile(dataDir + "indata.txt", "http://a.ru/\r\n");
  TForm1& form = Start(false);
  EXPECT_EQ(DataDir, dataDirUtf8);
  form.Click("Button5");  // Count TIC from the data file
  EXPECT_EQ(ReadFile(dataDir + "outdata.txt"), "a.ru\r\n");
  // The same file by its Unicode name.
  HANDLE h = CreateFileW((folder + L"\\out.html").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  ASSERT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.launches[0].target, dataDirUtf8 + "out.html");
  // Nothing rewrote the settings file.
  EXPECT_EQ(ReadFile(dir / "sett.txt"), dataDir);
}

// Folders named in scripts that an ANSI code page cannot spell: Cyrillic
// (not under 1252), Greek and CJK (under neither 1251 nor 1252), and names
// of the two code pages' own letters.
struct FolderName {
  const char* script;
  std::string name;       // UTF-8
  UINT spellingCodePage;  // the code page that spells it; 0: neither
};
const std::vector<FolderName> kFolderNames = {
    {"Cyrillic", "Данные", 1251},
    {"Greek", "Δεδομένα", 0},
    {"CJK", "数据 資料", 0},
    {"Latin", "Données", 1252},
};

// What a settings file must hold for a path: its ANSI bytes when the code
// page spells it, else UTF-8 behind the byte-order mark.
std::string ExpectedSettingText(const FolderName& folder, const std::string& path) {
  if (folder.spellingCodePage != GetACP()) return "\xEF\xBB\xBF" + path;
  const std::wstring wide = WideFromUtf8(path);
  std::string ansi(wide.size() * 2, '\0');
  ansi.resize(WideCharToMultiByte(GetACP(), 0, wide.data(), static_cast<int>(wide.size()), ansi.data(),
                                  static_cast<int>(ansi.size()), nullptr, nullptr));
  return ansi;
}

// The program started in a folder of any name, its data file chosen in a
// folder of the same name: nothing is refused, the settings are kept where
// they belong and read back at the next start, the runs write their files
// there, and no path turns into '?'.
TEST_F(AppTest, AWorkingFolderOfAnyNameKeepsItsSettingsAndFiles) {
  // The code page that ctest runs the tests under (LANG under Wine).
  if (const char* codePage = std::getenv("BRINDLEMARK_TEST_CODE_PAGE")) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(codePage)));
  }
  for (const FolderName& folder : kFolderNames) {
    SCOPED_TRACE(folder.script);
    const std::string work = dir.Path() + "\\" + folder.name;
    const std::string data = work + "\\" + folder.name + "\\";
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(work).c_str(), nullptr)) << work << " " << GetLastError();
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(data).c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(WideFromUtf8(work).c_str()));
    ResetProgramState();
    platform.Forget();
    ResolveStartupDirectory();
    EXPECT_EQ(native::CurrentFolder(), work);

    // The first start: the data file chosen in the dialog.
    platform.Confirm(data + "indata.txt");
    Start(false);
    EXPECT_EQ(DataDir, data);
    EXPECT_EQ(platform.boxes.size(), 1u);  // the first start's box, no warning
    EXPECT_EQ(ReadWide(work + "\\sett.txt"), ExpectedSettingText(folder, data));
    EXPECT_EQ(ReadWide(work + "\\sett.txt").find('?'), std::string::npos);
    EXPECT_EQ(ReadWide(work + "\\setb.txt"), "0");
    EXPECT_EQ(ReadWide(data + "indata.txt"), "");

    // The next start reads it all back.
    WriteWide(data + "indata.txt", "http://a.ru/\r\n");
    WriteWide(data + "source.txt", "http://b.ru/\r\n");
    TForm1& form = Restart(false);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(DataDir, data);
    form.Click("Button5");  // Count TIC from the data file
    EXPECT_EQ(ReadWide(data + "outdata.txt"), "a.ru\r\n");
    platform.Confirm(data + "source.txt");
    form.Click("Button7");  // Count TIC from a chosen file
    EXPECT_EQ(ReadWide(data + "outdata.txt"), "b.ru\r\n");
    ASSERT_EQ(platform.launches.size(), 2u);
    EXPECT_EQ(platform.launches[0].target, data + "out.html");
    EXPECT_TRUE(platform.boxes.empty());
    // The chosen file's folder, kept for the dialog's next start.
    const std::string sourceFolder = work + "\\" + folder.name;
    EXPECT_EQ(ReadWide(work + "\\setf.txt"), ExpectedSettingText(folder, sourceFolder));
    EXPECT_EQ(ReadSettingPath("setf.txt"), sourceFolder);
    form.Click("English1");
    EXPECT_EQ(ReadWide(work + "\\set.txt"), "e");
    ASSERT_TRUE(SetCurrentDirectoryW(WideFromUtf8(dir.Path()).c_str()));
  }
}

// The settings files' paths read back as they were kept, in either code
// page; a path of ANSI letters that begin as the byte-order mark does ("ï»¿"
// under 1252, "п»ї" under 1251) is kept marked too.
TEST(WindowsFiles, ASettingsFilePathReadsBackAsKept) {
  const std::vector<std::pair<std::string, bool>> paths = {
      {"C:\\data\\", false}, {"Z:\\Данные\\", GetACP() != 1251},  {"Z:\\Δεδομένα\\", true},
      {"Z:\\数据\\", true},  {"Z:\\Données\\", GetACP() != 1252}, {GetACP() == 1251 ? "п»ї" : "ï»¿", true},
  };
  for (const auto& [path, marked] : paths) {
    SCOPED_TRACE(path);
    const std::string text = native::SettingTextOfPath(path);
    EXPECT_EQ(text.starts_with("\xEF\xBB\xBF"), marked);
    EXPECT_EQ(text.find('?'), std::string::npos);
    EXPECT_EQ(native::PathOfSettingText(text), path);
  }
}

// A chosen source that is the report itself, by any spelling of its path:
// one file is known by its volume and index, so the run reads nothing from
// it and the report has no rows, as on Linux.
TEST_F(AppTest, AChosenSourceThatIsTheReportIsKnownByItsIdentity) {
  const std::string data = dir.Path() + "\\A long data folder\\";
  ASSERT_TRUE(CreateDirectoryA(data.c_str(), nullptr));
  WriteFile(dir / "sett.txt", data);
  WriteFile(data + "out.html", "");
  wchar_t shortName[MAX_PATH] = {};
  const std::wstring longName = WideFromUtf8(data + "out.html");
  ASSERT_GT(GetShortPathNameW(longName.c_str(), shortName, MAX_PATH), 0u);
  std::string upper = data + "OUT.HTML";
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  std::string slashes = data + "out.html";
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  const std::vector<std::pair<const char*, std::string>> spellings = {
      {"as written", data + "out.html"},
      {"upper case", upper},
      {"slashes", slashes},
      {"short 8.3 name", Utf8FromWide(shortName)},
  };
  TForm1& form = Start(false);
  for (const auto& [what, spelling] : spellings) {
    SCOPED_TRACE(what);
    SCOPED_TRACE(spelling);
    WriteFile(data + "out.html", "an earlier report http://old.example/ http://older.example/\n");
    platform.Confirm(spelling);
    form.Click("Button7");  // Count TIC from a chosen file
    EXPECT_EQ(AddressCount, 0);
    EXPECT_EQ(ReadFile(data + "out.html").find("old.example"), std::string::npos);
  }
  // Each run found nothing in it and said so, naming the file as chosen.
  ASSERT_EQ(platform.boxes.size(), spellings.size());
  for (std::size_t i = 0; i < spellings.size(); ++i)
    EXPECT_EQ(platform.boxes[i].text, NoAddressesText(InterfaceLanguage, spellings[i].second));
  EXPECT_TRUE(platform.launches.empty());
}

// The report open in another program that shares it with no one: the run
// replaces none of its files (the name list and the staging file keep
// their previous bytes too), and the warning names the report as in use, in
// the interface's language.
TEST_F(AppTest, AReportHeldOpenByAnotherProgramReplacesNothing) {
  const struct {
    const char* language;
    const char* reason;
  } cases[] = {{"r", "Файл занят другой программой"}, {"e", "The file is in use by another program"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    WriteFile(dir / "set.txt", c.language);
    WriteFile(dir / "page.htm", "http://new.example/\n");
    for (const char* name : {"outdata.txt", "o.txt", "out.html"})
      WriteFile(dir / name, std::string("previous ") + name);
    TForm1& form = Restart();
    HANDLE held = CreateFileA((dir / "out.html").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    platform.Confirm(dir / "page.htm");
    form.Click("Button7");  // Count TIC from a chosen file
    CloseHandle(held);
    ASSERT_EQ(platform.boxes.size(), 1u);
    const std::string& text = platform.boxes[0].text;
    EXPECT_NE(text.find("out.html"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_TRUE(platform.launches.empty());
    for (const char* name : {"outdata.txt", "o.txt", "out.html"})
      EXPECT_EQ(ReadFile(dir / name), std::string("previous ") + name) << name;
    for (const auto& [name, bytes] : FilesOf(dir.Path()))
      EXPECT_FALSE(name.starts_with(".brindlemark-")) << "left behind: " << name;
  }
}

TEST_F(AppTest, HelpPagesAreTheOnesBesideTheProgram) {
  const std::string program = RunningProgramPath();
  const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
  ASSERT_FALSE(folder.empty()) << program;
  TForm1& form = Start();
  form.Click("HelponWEB1");
  form.Click("Web1");
  ASSERT_EQ(platform.launches.size(), 2u);
  EXPECT_EQ(platform.launches[0].target, folder + "docs\\help-en.html");
  EXPECT_EQ(platform.launches[1].target, folder + "docs\\help-ru.html");
  // The link shows the words of the Linux boxes, not the page's path.
  EXPECT_EQ((*AboutBox)["Label2"].Caption(), "Brindlemark home page");
  EXPECT_EQ((*AboutBox1)["Label2"].Caption(), "Brindlemark home page");
  AboutBox->Click("Label2");
  ASSERT_EQ(platform.launches.size(), 3u);
  EXPECT_EQ(platform.launches[2].target, folder + "docs\\index.html");
}

// Both programs carry the application manifest: the system's visual style
// (common controls version 6), per-monitor DPI awareness and Windows 7 to 11
// among the supported systems.
TEST(WindowsPrograms, CarryTheApplicationManifest) {
  const std::string program = RunningProgramPath();
  const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
  for (const char* name : {"brindlemark.exe", "brindlemark-batch.exe"}) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibraryExW(WideFromUtf8(folder + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // the process's manifest
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                               SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    for (const char* os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
      EXPECT_NE(manifest.find(os), std::string::npos) << os;
    // Aware of each monitor's DPI; the ANSI code page stays the system's.
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos);
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
  }
}

TEST_F(AppTest, TheBrowserProgramIsInternetExplorer) {
  WriteFile(dir / "setb.txt", "1");
  TForm1& form = Start();
  form["Edit1"].SetText("www.example.ru");
  form.Click("Button1");
  ASSERT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.launches[0].program, "iexplore.exe");
  EXPECT_EQ(platform.launches[0].target, "http://yaca.yandex.ru/yca/cy/ch/www.example.ru");
}

}  // namespace
