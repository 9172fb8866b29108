// Bad input of every kind, end to end: the main window through the scripted
// platform, clicking the real handlers, on a real data directory (see
// support/bad_input_table.h for what every case checks). The slow and
// system-altering cases are in system_bad_input_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "app/main_window.h"
#include "report/extraction.h"
#include "settings/settings.h"
#include "support/bad_input_table.h"
#include "support/batch_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// A number file is read as "%d" reads it, however long the white space or
// the digits in front of the number.
TEST(BadSettingsFiles, NumbersAsScanfReadsThem) {
  // clang-format off
  const struct {
    // Kept as std::string so that a case can hold a zero byte, as "\0 5"s does.
    std::string content;
    // Empty when no number can be read. Numbers out of range are held at the nearest limit:
    // 2147483648 gives INT_MAX, and 400 nines after a minus give INT_MIN.
    std::optional<std::int32_t> value;
  } cases[] = {
      {std::string(300, ' ') + "1", 1},
      {std::string(255, '\t') + "-42", -42},
      {std::string(1000, '\n') + "+7 and more", 7},
      {std::string(300, '0') + "7", 7},
      {"-" + std::string(300, '0') + "5", -5},
      {std::string(300, '0'), 0},
      {std::string(400, '9'), INT_MAX},
      {"-" + std::string(400, '9'), INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"+\n5", std::nullopt},
      {"", std::nullopt},
      {"\0 5"s, std::nullopt},
      {std::string(300, ' ') + "x1", std::nullopt},
  };
  // clang-format on
  TempDir dir;
  // Each content goes through both ways in, the file reader and the parser, which must agree. The
  // same file is overwritten for each case, and a failure shows the first 40 characters at most,
  // as some contents run to a thousand.
  for (const auto& c : cases) {
    WriteFile(dir / "setb.txt", c.content);
    EXPECT_EQ(ReadSettingInt(dir / "setb.txt"), c.value) << c.content.substr(0, 40);
    EXPECT_EQ(ParseSettingInt(c.content), c.value) << c.content.substr(0, 40);
  }
}

// brindlemark-batch started in the case's folder (its settings folder) with
// `args` and the standard streams in `closed` closed (bit n: descriptor n);
// with `interrupt`, one Ctrl+C as soon as it catches it. Its exit code, and
// its messages in `err`.
int RunBatchProgram(const std::vector<std::string>& args, std::string& err, unsigned closed = 0,
                    bool interrupt = false) {
  // `closed` is a bit mask: 1u << 2 closes standard error alone, and 7 closes all three streams.
  BatchProcess run(args, false, "/dev/null", closed);
  if (interrupt) {
    // A signal sent before the program has its handler would end it by the default action, and the
    // test would then see the wrong kind of exit.
    run.WaitUntilItCatches(SIGINT);
    run.Signal(SIGINT);
  }
  // Waiting first means that the messages are collected from a program that has ended, so none can
  // still be on its way.
  const int code = run.Wait();
  err = run.Errors();
  return code;
}

// A pipe with no writer in place of a settings file: the window says that it
// is not a regular file, in its language, and starts; brindlemark-batch
// refuses it and ends, also when Ctrl+C comes while it might wait on it.
BadInputCase PipeAsSettingsFile(const char* what, const char* name, const char* language) {
  // The button is null and the last function does nothing, so no handler is clicked: the check
  // looks at what starting the window alone has shown.
  return {what,
          [name, language](Env& env) {
            // An empty `language` writes no set.txt, which lets a case cover the start without a
            // language file; the Russian text is expected then.
            if (*language) WriteFile(env.dir / "set.txt", language);
            // Opening a pipe for reading normally blocks until a writer comes, so a program that
            // opened this one plainly would hang instead of reporting it.
            ASSERT_EQ(::mkfifo((env.dir / name).c_str(), 0666), 0);
            env.message = env.dir / name;
          },
          nullptr,
          [name, language](Env& env, TForm1&) {
            // For an empty string *language is the terminating zero, so it takes the Russian
            // branch just as "r" does.
            EXPECT_NE(env.platform.boxes[0].text.find(*language == 'e' ? "not a regular file" : "это не обычный файл"),
                      std::string::npos);
            std::string err;
            // Exit code 1 and the exact message are expected although Ctrl+C is sent: the refusal
            // must win over the interrupt.
            EXPECT_EQ(RunBatchProgram({"--settings", env.dir.Path(), "count"}, err, 0, true), 1);
            EXPECT_EQ(err, "brindlemark-batch: " + env.dir / name + ": not a regular file\n");
          },
          [](Env&, TForm1&) {}};
}

TEST(BadInput, EndToEnd) {
  // With its line end each host makes a line of 99, 100 or 10,000 characters, which puts one just
  // below, one at and one far beyond the 99-character pieces in which the name list is read back.
  const std::string deepHost =
      "http://" + std::string(98, 'a') + " http://" + std::string(99, 'b') + " http://" + std::string(9999, 'c') + " ";
  const BadInputCase cases[] = {
      {"an empty source",
       [](Env& env) {
         WriteFile(env.In("indata.txt"), "");
         // Nothing found: said, naming the source, and nothing shown.
         env.message = "\n" + env.In("indata.txt") + "\n";
       },
       "Button5",
       [](Env& env, TForm1&) {
         EXPECT_EQ(AddressCount, 0);
         // With no address the report is still written, as its header and trailer with no rows
         // between them.
         EXPECT_EQ(ReadFile(env.In("out.html")), kHeader + kTrailer);
         EXPECT_EQ(ReadFile(env.In("outdata.txt")), "");
         EXPECT_EQ(ReadFile(env.In("o.txt")), "");
       }},
      {"a binary file",
       [](Env& env) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(5);
         std::string bytes;
         for (int i = 0; i < 256 * 1024; ++i) {
           bytes += static_cast<char>(random());
           // One chance in 512 over 262,144 rounds gives about 512 prefixes, half of them in each
           // spelling. The check for more than 100 addresses therefore has a wide margin.
           if (random() % 512 == 0) bytes += random() % 2 ? "http://" : "HTTP:";
         }
         WriteFile(env.In("indata.txt"), bytes);
         env.launched = "outdata.txt";
       },
       "Button4",
       [](Env& env, TForm1&) {
         EXPECT_GT(AddressCount, 100);
         ExpectConsistentRun(env, Layout::DataFile);
       }},
      {"a chosen binary file in the chosen-file layout",
       [](Env& env) {
         std::string bytes;
         // Neighbouring bytes differ by 7 modulo 251, so the two equal letters in "http" can never
         // come from this pattern. The address appended below is the only one in the file.
         for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 251);
         bytes += "\r\nhttp://\x80\xff\x01.example\r\n";
         WriteFile(env.dir / "picture.bin", bytes);
         env.platform.Confirm(env.dir / "picture.bin");
         env.launched = "out.html";
       },
       "Button7",
       [](Env& env, TForm1&) {
         // Bytes above 0x7f and a control character must reach the name list unchanged, and the
         // whole list is compared, so a second address would fail here too.
         EXPECT_EQ(ReadFile(env.In("outdata.txt")).substr(0), "\x80\xff\x01.example\n");
         ExpectConsistentRun(env, Layout::ChosenFile);
       }},
      {"a name list with lines of 99, 100 and 10,000 characters",
       [&deepHost](Env& env) {
         // The hosts are written twice on one line so that there are repeats to remove.
         WriteFile(env.In("indata.txt"), deepHost + deepHost);
         // The values are the language, the browser choice and the removal of repeats, in that
         // order.
         WriteSettings(env, "r", "0", "1");
         env.launched = "ou.txt";
       },
       "Button4",
       [](Env& env, TForm1&) {
         // Three hosts twice over: the count includes the repeats that the later outputs leave
         // out.
         EXPECT_EQ(AddressCount, 6);
         ExpectConsistentRun(env, Layout::DataFile);
         // Read in pieces of 99 characters: the whole first line, the second
         // as 99 characters and its line end, the third as 101 pieces of c
         // and a line end; each piece once.
         EXPECT_EQ(ReadFile(env.In("ou.txt")),
                   std::string(98, 'a') + "\n" + std::string(99, 'b') + "\n" + std::string(99, 'c'));
         // The four rows are the a line, the 99 b, a line end alone and 99 c. The 9,999 c make
         // exactly 101 equal pieces, which count once.
         EXPECT_EQ(Count(ReadFile(env.In("oud.html")), "<tr> <td width=\"75%\">"), 4u);
       }},
      {"a data directory that is missing",
       [](Env& env) {
         // The folder is never made, so the first file opened in it must give the error.
         env.dataDir = env.dir / "gone/";
         WriteFile(env.dir / "sett.txt", env.dataDir);
         env.message = env.In("indata.txt");  // the source is opened first
       },
       "Button5"},
      {"a data directory that is missing, with a chosen file",
       [](Env& env) {
         env.dataDir = env.dir / "gone/";
         WriteFile(env.dir / "sett.txt", env.dataDir);
         // The source lies outside the missing folder and opens well, so the error moves on to the
         // first output, outdata.txt.
         WriteFile(env.dir / "page.htm", "http://a.example/\n");
         env.platform.Confirm(env.dir / "page.htm");
         env.message = env.In("outdata.txt");
       },
       "Button7"},
      {"a symbolic link to /dev/full in place of the report",
       [](Env& env) {
         // The link is replaced by the new report, never written through.
         WriteFile(env.In("indata.txt"), "http://a.example/\n");
         // Writing to /dev/full fails with "no space left", so a run that followed the link could
         // not succeed.
         ASSERT_EQ(::symlink("/dev/full", env.In("out.html").c_str()), 0);
         env.launched = "out.html";
       },
       "Button5",
       [](Env& env, TForm1&) {
         struct stat st;
         // lstat looks at the name itself; stat would follow a link that was still there and say
         // nothing about its replacement.
         ASSERT_EQ(::lstat(env.In("out.html").c_str(), &st), 0);
         EXPECT_TRUE(S_ISREG(st.st_mode));
         ExpectConsistentRun(env, Layout::DataFile);
       }},
      {"a chosen file that is the report",
       [](Env& env) {
         // The source is also an output of the run. Although it holds an address, the run is
         // expected to find none and to leave an empty report in its place.
         WriteFile(env.In("out.html"), "an earlier report http://old.example/\n");
         env.platform.Confirm(env.In("out.html"));
         env.message = "\n" + env.In("out.html") + "\n";  // nothing found in it
       },
       "Button7",
       [](Env& env, TForm1& form) {
         EXPECT_EQ(AddressCount, 0);
         EXPECT_EQ(ReadFile(env.In("out.html")), kHeader + kTrailer);
         // The chosen name is cleared after the run, also when nothing was found.
         EXPECT_EQ(form.OpenDialog1.fileName, "");
       }},
      {"a chosen file that is the staging file",
       [](Env& env) {
         // The same clash with o.txt, which must end up empty, not with its earlier line.
         WriteFile(env.In("o.txt"), "           http://old.example/               \n");
         env.platform.Confirm(env.In("o.txt"));
         env.message = "\n" + env.In("o.txt") + "\n";  // nothing found in it
       },
       "Button6",
       [](Env& env, TForm1&) {
         EXPECT_EQ(AddressCount, 0);
         EXPECT_EQ(ReadFile(env.In("o.txt")), "");
       }},
      {"settings files of garbage",
       [](Env& env) {
         // The s suffix keeps the zero bytes; a plain literal would end at the first one and the
         // language file would be empty.
         WriteSettings(env, "\0garbage"s, "garbage", "\xff\xfe\0"s);
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "out.html";
       },
       "CountTIC1",
       [](Env&, TForm1&) {
         EXPECT_EQ(InterfaceLanguage, 2);
         // Neither file holds a number, so both choices are expected to be 0, and the repeated
         // address stays in out.html.
         EXPECT_EQ(BrowserChoice, 0);
         EXPECT_EQ(RemoveRepeats, 0);
       }},
      {"settings files of huge numbers",
       [](Env& env) {
         WriteSettings(env, "r", "99999999999999999999999", "-99999999999999");
         WriteFile(env.In("indata.txt"), "http://a.example/");
         env.launched = "oud.html";  // any value but 0 and 1 removes repeats
       },
       "Button5",
       [](Env&, TForm1&) {
         // Both values lie far outside 32 bits and are held at the limits, not wrapped round to
         // some small number that would choose something else.
         EXPECT_EQ(BrowserChoice, INT_MAX);
         EXPECT_EQ(RemoveRepeats, INT_MIN);
       }},
      {"settings files of binary bytes",
       [](Env& env) {
         WriteSettings(env, "\x80\x01", "\x01\x02\x03", "\x80\x00\x01"s);
         // The folder's name ends at the zero byte, so the junk after it must not reach DataDir.
         WriteFile(env.dir / "sett.txt", env.dataDir + "\0\x01junk"s);
         WriteFile(env.In("indata.txt"), "http://a.example/");
         env.launched = "out.html";
       },
       "Button5", [](Env& env, TForm1&) { EXPECT_EQ(DataDir, env.dataDir); }},
      {"settings files with a trailing line end",
       [](Env& env) {
         WriteSettings(env, "e\r\n", "1\r\n", "1\n");
         // The line end must be dropped: kept, it would become part of every path built from the
         // folder's name.
         WriteFile(env.dir / "sett.txt", env.dataDir + "\r\n");
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "oud.html";
         // Goes with a browser choice of 1, here and in the case of long white space; the cases
         // with other choices leave it unset.
         env.byProgram = true;
       },
       "CountTIC1",
       [](Env& env, TForm1&) {
         EXPECT_EQ(DataDir, env.dataDir);
         EXPECT_EQ(InterfaceLanguage, 2);
       }},
      {"a number after long white space",
       [](Env& env) {
         // The end-to-end side of NumbersAsScanfReadsThem: both numbers must be found behind 300
         // characters of white space, or out.html would be launched instead of oud.html.
         WriteSettings(env, "r", std::string(300, ' ') + "1", std::string(300, '\n') + "1");
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "oud.html";
         env.byProgram = true;
       },
       "Button5"},
      {"a data directory file of a megabyte",
       [](Env& env) {
         WriteFile(env.dir / "sett.txt", std::string(kMiB, 'x'));
         env.dataDir = "";            // named by the file: a relative name far too long
         env.message = "indata.txt";  // the source is opened first
       },
       "Button5"},
      {"a data directory path of 5,000 characters",
       [](Env& env) {
         // Longer than Linux's PATH_MAX of 4,096 bytes, so the system refuses the full path in a
         // single call.
         env.dataDir = MakeDeepFolder(env.dir.Path(), 5000);
         WriteFile(env.dir / "sett.txt", env.dataDir);
         // A copy for the undo step, which runs after this function has returned.
         const std::string root = env.dir.Path();
         env.undo.push_back([root] {
           // The cleaning starts from a descriptor of the short root path, since the deep folders
           // cannot be named by their full path.
           const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
           EmptyFolder(fd);
           ::close(fd);
         });
         env.message = env.In("indata.txt");
       },
       "Button5"},
      {"an input field of 500 characters and more",
       [](Env& env) { env.launched = kQueryPrefix + std::string(500, 'w'); }, "Button1", nullptr,
       [](Env&, TForm1& form) {
         // 600 characters go in and 500 are expected in the query, so the field cuts the text at
         // its limit.
         form["Edit1"].SetText(std::string(600, 'w'));
         form.Click("Button1");
       }},
      {"an input field of 500 Cyrillic characters",
       [](Env& env) {
         std::string text;
         // Each letter is two bytes in UTF-8, so 500 of them are 1,000 bytes: the limit counts
         // characters, not bytes.
         for (int i = 0; i < 500; ++i) text += "\xD0\xB6";
         env.launched = kQueryPrefix + text;
       },
       "Button16", nullptr,
       [](Env&, TForm1& form) {
         std::string text;
         // One letter more than the limit, to catch a cut that is off by one or falls inside a
         // letter.
         for (int i = 0; i < 501; ++i) text += "\xD0\xB6";
         form["Edit1"].SetText(text);
         form.Click("Button16");
       }},
      {"a clipboard of a megabyte",
       [](Env& env) {
         env.platform.clipboard = "http://" + std::string(kMiB, 'q');
         env.launched = kQueryPrefix + std::string(493, 'q');
       },
       "Button2", [](Env&, TForm1& form) { EXPECT_EQ(form["Edit1"].Text().size(), 500u); }},
      {"a clipboard of a megabyte of line ends",
       [](Env& env) {
         // The address behind the megabyte of line ends must not be picked up; the field counts as
         // empty.
         env.platform.clipboard = std::string(kMiB, '\n') + "http://late.example/";
         env.message = "example.com";  // the warning of an empty field
       },
       "Clipboard1"},
      {"brindlemark-batch with standard error closed (2>&-)",
       [](Env& env) {
         // Progress lines from the start (--progress): with descriptor 2
         // free, the name list opened first would have taken them.
         std::string text;
         while (text.size() < 6 * kMiB) text += "http://a.example/\n";
         // At 18 bytes a line, 6 MiB takes 349,526 lines, enough work for progress to be reported
         // during the run.
         WriteFile(env.In("indata.txt"), text);
       },
       nullptr,
       [](Env& env, TForm1&) {
         std::string err;
         // A new file takes the lowest free descriptor, so with 2 closed an output could become
         // "standard error" and receive the messages.
         EXPECT_EQ(RunBatchProgram({"--settings", env.dir.Path(), "--progress", "extract"}, err, 1u << 2), 0);
         const std::string names = ReadFile(env.In("outdata.txt"));
         EXPECT_EQ(names.find("brindlemark-batch"), std::string::npos);
         // Each source line gives one 10-byte name line, so the size shows both lost names and
         // foreign text.
         EXPECT_EQ(names.size(), Count(ReadFile(env.In("indata.txt")), "\n") * std::string("a.example\n").size());
       },
       [](Env&, TForm1&) {}},
      {"brindlemark-batch with all three standard streams closed",
       [](Env& env) { WriteFile(env.In("indata.txt"), "http://a.example/ http://b.example/\n"); }, nullptr,
       [](Env& env, TForm1&) {
         std::string err;
         // 7 sets bits 0, 1 and 2. Success is seen from the exit code and the files alone, as
         // there is nowhere to print.
         EXPECT_EQ(RunBatchProgram({"--settings", env.dir.Path(), "-p", "count"}, err, 7), 0);
         EXPECT_EQ(ReadFile(env.In("outdata.txt")), "a.example\nb.example\n");
         EXPECT_EQ(Count(ReadFile(env.In("out.html")), "<tr> <td width=\"75%\">"), 2u);
       },
       [](Env&, TForm1&) {}},
      {"brindlemark-batch reading - with standard input closed", [](Env&) {}, nullptr,
       [](Env& env, TForm1&) {
         std::string err;
         EXPECT_EQ(RunBatchProgram({"--settings", env.dir.Path(), "count", "-"}, err, 1u << 0), 1);
         EXPECT_EQ(err, "brindlemark-batch: -: standard input is closed\n");
         // The refusal must come before any output is made.
         EXPECT_FALSE(Exists(env.In("outdata.txt")));
       },
       [](Env&, TForm1&) {}},
      PipeAsSettingsFile("a pipe as sett.txt", "sett.txt", ""),
      PipeAsSettingsFile("a pipe as brindlemark.conf, in English", "brindlemark.conf", "e"),
      PipeAsSettingsFile("a pipe as setr.txt", "setr.txt", "r"),
  };
  // One table run covers every case, so a new case needs only an entry above.
  RunBadInputCases(cases);
}

}  // namespace
