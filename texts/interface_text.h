// The words the program shows: warnings about files and launches, the
// progress window's texts, the first start's questions, the lookup's
// empty-input warning, the About boxes' link, the words of "changes.html",
// and the reasons that brindlemark-batch gives for a file error. Each
// function that has a text per language takes the interface language as an
// argument; kEnglish gives the English text, any other value the Russian
// one. The window descriptions (the controls and menus of a form, as a form
// file holds them) keep their own captions. A new text goes here, beside
// the texts of its kind.
//
// Plain words only, so that the engine, brindlemark-batch and the window all
// take them from here: texts/ sits on the settings/ floor, in the engine's
// library, includes only platform/ and shows nothing. The boxes that show
// these words are the window's (texts/warning_boxes.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/platform.h"

// Interface languages, as the program keeps them.
inline constexpr std::int32_t kRussian = 1;
inline constexpr std::int32_t kEnglish = 2;

// The application's title: the caption of its own warning boxes.
inline constexpr const char* kApplicationTitle = "Brindlemark v1.0";

// The example site name shown in the input field's hint and in the lookup's
// warning.
#define EXAMPLE_DOMAIN "example.com"

// A message box: its text and its caption.
struct BoxText {
  std::string text;
  std::string caption;
};

// --- the first start, asked in both languages at once ---------------------

// Asks for the data file.
BoxText FirstStartBox();
// A chosen name that is not "indata.txt".
BoxText WrongChoiceBox();
// A data file that cannot be made where it was chosen, at `path`: its folder
// does not exist, or is not ours to write. The text names the folder with
// its last separator, or "." for a bare name.
BoxText NoFolderBox(const std::string& path);

// The title of the dialog that chooses the data file, at first start and
// from "Data folder…": the folder it shows, whose file "indata.txt" makes it
// the data directory.
std::string DataFolderDialogTitle(std::int32_t language, const std::string& folder);

// --- files ----------------------------------------------------------------

// The system's reason for the error `code`, in the interface language: the
// reasons a person meets (a missing file, no permission, a full disk, a file
// in use, not a regular file...) have a text in each language; any other
// keeps the system's words.
std::string ReasonText(std::int32_t language, int code);

// The reason for the error `code` as brindlemark-batch gives it, in
// English: the program's own codes (native::kNotRegularFile...) in its
// words, any other in the system's (native::ErrorText).
std::string PlainReasonText(int code);

// Names the file and the system's reason for the error `code`; for a source
// that is not a regular file, that reason; for a data directory that another
// run is writing (native::kFolderBusy), only that and the folder.
std::string FileWarningText(std::int32_t language, FileAction action, const std::string& path, int code);

// --- launches -------------------------------------------------------------

// Names the program, the system's reason, and what to install or set so that
// it can be started; for a program that started and ended with a failure
// status, the file or address it was to open, the status and its meaning, and
// where to choose the program that opens it.
std::string LaunchWarningText(std::int32_t language, const LaunchFailure& failure);

// --- the progress window of a batch command -------------------------------

// Its caption, the command's name ("Count TIC" when `countTic`, else
// "Extract WWW addresses"), and its Cancel button.
ProgressTexts BatchWindowTexts(std::int32_t language, bool countTic);
// The text over the bar while the run reads its source, and while the
// removal of repeated names reads the name list: the stage, then the name of
// the file at `path`.
std::string SourceStageText(std::int32_t language, const std::string& path);
// The same while the run reads the `index`-th (from 0) of `count` sources
// that it reads as one: "Reading file 2 of 3", then the name.
std::string SourcesStageText(std::int32_t language, const std::string& path, std::size_t index, std::size_t count);
std::string NameListStageText(std::int32_t language, const std::string& path);

// --- https links ----------------------------------------------------------

// The question after a run that found no "http:" address in a source that
// holds "https:" ones: whether to find those too (Yes) and run again.
std::string SecureLinksQuestionText(std::int32_t language);
// After a run that passed over "https:" links (the setting off): how many,
// to how many distinct hosts, and where the setting is. Shown in the main
// window, not in a box.
std::string SkippedSecureLinksText(std::int32_t language, std::size_t links, std::size_t hosts);

// --- a run that found nothing ---------------------------------------------

// No address at all in the sources (their paths, one a line): nothing is
// shown.
std::string NoAddressesText(std::int32_t language, const std::string& sources);

// --- brindlemark.conf -----------------------------------------------------

// A template key of the file at `path` whose value holds no "{host}".
std::string RefusedTemplateText(std::int32_t language, const std::string& path, const std::string& key);

// --- the history of runs and the changes report ---------------------------

// A run that went well but whose record could not be kept in the history:
// that, then the file and the reason as FileWarningText gives them.
std::string HistoryNotKeptText(std::int32_t language, const FileError& e);
// A set of files that a power failure cut short: the previous set was put back.
std::string PreviousSetRestoredText(std::int32_t language);
// A journal in the data directory that the program did not write, or a damaged one.
std::string JournalSetAsideText(std::int32_t language, const std::string& path);
// Memory ran out during a run or a comparison: nothing was replaced.
std::string OutOfMemoryText(std::int32_t language);
// "Changes since the previous report" with no run recorded at all, and with
// no earlier run of the latest run's sources.
std::string NoRecordedRunText(std::int32_t language);
std::string NoEarlierRunText(std::int32_t language, const std::string& sources);
// A record of the history that cannot be read: its file and what is wrong.
std::string UnreadableRecordText(std::int32_t language, const std::string& path, const std::string& problem);

// A run's counts under its sources in "changes.html": "2 addresses, 1 distinct name".
std::string RunCountsText(std::int32_t language, std::uint64_t addresses, std::uint64_t names);
// The words of "changes.html", in UTF-8.
struct ChangesReportTexts {
  std::string title;     // the page's title and heading
  std::string latest;    // the caption over the latest run's heading
  std::string previous;  // over the earlier run's
  std::string sources;   // over a run's sources
  // A run's counts, under its sources (RunCountsText in the language).
  std::function<std::string(std::uint64_t addresses, std::uint64_t names)> counts;
  std::string added;       // the sections' headings: new names,
  std::string gone;        // names gone,
  std::string unchanged;   // and the count of names in both runs
  std::string none;        // a section without names
  std::string plainLines;  // over the names shown as plain lines
  // The line that says which run against which: {latest} and {previous}
  // stand for each run's number and time.
  std::string pair;
  // Said when the runs were made with different https settings: {latest}
  // and {previous} stand for httpsOn or httpsOff.
  std::string secureDiffer;
  std::string httpsOn;
  std::string httpsOff;
};
// Those words in the interface language (brindlemark-batch: kEnglish).
ChangesReportTexts ChangesWords(std::int32_t language);

// The nouns counted in the texts.
enum class CountedNoun { Address, Name, DistinctName };
// The number and the noun after it, in the form that the number takes: in
// English "1 address", "2 addresses"; in Russian "1 адрес" (1, 21, 101...),
// "2 адреса" (2-4, 22-24...), "5 адресов" (0, 5-20, 11-14, 25...).
std::string Counted(std::int32_t language, std::uint64_t number, CountedNoun noun);

// The dialog of the changes command: its caption, lists and buttons.
void SetRunsDialogTexts(std::int32_t language, RunsDialog& dialog);
// A run as the dialog lists it: its number, time, addresses, names and
// sources (the file names only, each path in full is in changes.html).
std::string RunListLine(std::int32_t language, std::uint64_t number, const std::string& time, std::uint64_t addresses,
                        std::uint64_t names, const std::vector<std::string>& sources);
// The dialog's line under the lists when records could not be read: how
// many, and the first one's file and what is wrong.
std::string UnreadableRecordsNote(std::int32_t language, std::size_t count, const std::string& path,
                                  const std::string& problem);
// OK with one run chosen in both lists.
std::string SameRunChosenText(std::int32_t language);

// --- the single-site lookup -----------------------------------------------

// The warning of an empty input field.
BoxText EmptyInputBox(std::int32_t language);
// The input field's name, as a screen reader reads it (the window shows no
// label beside the field).
std::string InputFieldName(std::int32_t language);

// --- the About boxes ------------------------------------------------------

// The link's text for a page on this computer (a "file:" address); the same
// words in both boxes.
std::string HomePageLinkText(std::int32_t language);
