// The sources of a run, read one after the other as one source: the lines
// of each in turn, as a LineReader with CR LF translation reads them. A
// source's last line is ended when a line of a later source follows it, even
// when the file lacks that line end, so that no address runs into the next
// source's first line: the lines are those of the files joined with a '\n'
// put between two where the first does not end in one. The last line of them
// all stays as its file has it, so that one source reads exactly as a
// LineReader on it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_streams.h"
#include "report/run_files.h"

class SourceReader {
 public:
  // A source that is open already (standard input), in the place of the
  // path at `index`, which then only names it; it is never closed here.
  struct Adopted {
    std::size_t index = 0;
    native::Handle handle = native::kNoFile;
  };

  SourceReader() = default;
  ~SourceReader() { Close(); }
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Opens every one of `paths`, in their order, before anything is read
  // from any: with `regularOnly` a regular file only (native::OpenRegular,
  // anything else refused with native::kNotRegularFile), else any file. The
  // first that cannot be opened is the error, and the ones opened before it
  // are closed again.
  std::optional<FileError> Open(const std::vector<std::string>& paths, bool regularOnly,
                                std::optional<Adopted> adopted = std::nullopt);

  // A source that is one of the files a run of `files` writes (the name
  // list, the staging file or the report) reads as empty, as it would if the
  // run emptied that file when it opened it. Only a regular file that stands
  // under the output's own name counts: a symbolic link there is replaced by
  // the run, or written through, which empties the file it points to before
  // anything is read from it.
  void ReadNothingFromOutputs(const RunFiles& files);

  std::size_t Count() const { return sources_.size(); }
  const std::string& Path(std::size_t index) const { return sources_[index].path; }
  // The bytes of them all, as the system tells them at the start; of
  // several, 0 when one of them is not a regular file.
  std::uint64_t TotalSize() const { return totalSize_; }

  // The next line of at most `limit` characters, as LineReader::ReadLine
  // gives it, from this source or the next ones; valid until the next call.
  // False at the end of the last one, or on a read error (Error()).
  bool ReadLine(std::string_view& line, std::size_t limit);
  // The source that the last line came from.
  std::size_t Current() const { return current_; }
  // Bytes taken from the files so far, of them all; and of the sources
  // before `index` when the run began to read it.
  std::uint64_t BytesRead() const { return doneBytes_ + (reader_.IsOpen() ? reader_.BytesRead() : 0); }
  std::uint64_t BytesBefore(std::size_t index) const { return sources_[index].bytesBefore; }
  const std::optional<FileError>& Error() const { return error_; }
  // Closes every source still open (not an adopted one).
  void Close();

 private:
  struct Source {
    std::string path;
    native::Handle handle = native::kNoFile;
    bool own = true;
    bool empty = false;  // one of the run's outputs
    std::uint64_t bytesBefore = 0;
  };
  // The next line of whichever source has one, and where it came from.
  bool NextPiece(std::string_view& piece, std::size_t& from, std::size_t limit);
  bool Give(std::string_view& line, std::string_view piece, std::size_t from);

  std::vector<Source> sources_;
  std::uint64_t totalSize_ = 0;
  LineReader reader_;
  std::size_t next_ = 0;     // the next source for reader_
  std::size_t reading_ = 0;  // the source reader_ reads
  std::size_t current_ = 0;
  std::uint64_t doneBytes_ = 0;           // of the sources read to their end
  bool given_ = false;                    // a line has been given
  bool ended_ = true;                     // the last line given ends in '\n'
  std::string joined_;                    // a source's last line with the '\n' it lacked
  std::optional<std::string_view> held_;  // a line read ahead, given next
  std::size_t heldFrom_ = 0;
  std::optional<FileError> error_;
};
