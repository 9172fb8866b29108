#include "report/source_reader.h"

#include "platform/whole_files.h"

std::optional<FileError> SourceReader::Open(const std::vector<std::string>& paths, bool regularOnly,
                                            std::optional<Adopted> adopted) {
  Close();
  sources_.clear();
  totalSize_ = 0;
  next_ = reading_ = current_ = 0;
  doneBytes_ = 0;
  given_ = false;
  ended_ = true;
  held_.reset();
  error_.reset();
  bool unknownSize = false;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Source source{paths[i]};
    if (adopted && adopted->index == i) {
      source.handle = adopted->handle;
      source.own = false;
    } else {
      const int code = regularOnly ? native::OpenRegular(source.path, source.handle)
                                   : native::Open(source.path, native::Access::Read, source.handle);
      if (code != 0) {
        Close();
        sources_.clear();
        return FileError{code == native::kNotRegularFile ? FileAction::Read : FileAction::Open, paths[i], code};
      }
    }
    const native::Facts facts = native::FactsOf(source.handle);
    totalSize_ += facts.size;
    if (facts.kind != native::Kind::Regular) unknownSize = true;
    sources_.push_back(std::move(source));
  }
  if (unknownSize && sources_.size() > 1) totalSize_ = 0;
  return std::nullopt;
}

void SourceReader::ReadNothingFromOutputs(const RunFiles& files) {
  for (Source& source : sources_) {
    if (source.handle == native::kNoFile) continue;
    const FileIdentity sourceId = FileIdentity::Of(source.handle);
    for (std::string RunFiles::*output : RunFiles::kRunOutputs) {
      const native::Facts entry = native::FactsOfEntry(files.*output);
      if (entry.kind == native::Kind::Regular && sourceId.SameAs(FileIdentity{entry})) source.empty = true;
    }
  }
}

bool SourceReader::ReadLine(std::string_view& line, std::size_t limit) {
  std::string_view piece;
  std::size_t from = 0;
  if (held_) {
    piece = *held_;
    from = heldFrom_;
    held_.reset();
  } else if (!NextPiece(piece, from, limit)) {
    return false;
  }
  if (given_ && !ended_ && from != current_) {
    // The source before ended in a piece of the full length that its line
    // end did not follow: the end comes now, as a line of its own, as it
    // would from the joined files.
    held_ = piece;
    heldFrom_ = from;
    return Give(line, "\n", current_);
  }
  if (piece.back() != '\n' && piece.size() < limit) {
    // A short piece without a line end is the last of its source (the
    // reader gives one only at the file's end): it gets its '\n' when a line
    // of a later source follows. Kept apart first, since reading on reuses
    // the reader's buffer.
    joined_.assign(piece);
    std::string_view after;
    std::size_t afterFrom = 0;
    if (NextPiece(after, afterFrom, limit)) {
      joined_ += '\n';
      held_ = after;
      heldFrom_ = afterFrom;
    }
    return Give(line, joined_, from);
  }
  return Give(line, piece, from);
}

bool SourceReader::Give(std::string_view& line, std::string_view piece, std::size_t from) {
  line = piece;
  current_ = from;
  given_ = true;
  ended_ = piece.back() == '\n';
  return true;
}

bool SourceReader::NextPiece(std::string_view& piece, std::size_t& from, std::size_t limit) {
  for (;;) {
    if (error_) return false;
    if (reader_.IsOpen()) {
      if (reader_.ReadLine(piece, limit)) {
        from = reading_;
        return true;
      }
      if (reader_.Error()) {
        error_ = reader_.Error();
        return false;
      }
      doneBytes_ += reader_.BytesRead();
      reader_.Close();
    }
    if (next_ == sources_.size()) return false;
    Source& source = sources_[next_];
    source.bytesBefore = doneBytes_;
    reader_.Adopt(source.handle, source.path, LineEnds::Translate, source.own);
    source.handle = native::kNoFile;  // the reader's now
    if (source.empty) reader_.TreatAsEmpty();
    reading_ = next_++;
  }
}

void SourceReader::Close() {
  reader_.Close();
  for (Source& source : sources_) {
    if (source.handle != native::kNoFile && source.own) native::Close(source.handle);
    source.handle = native::kNoFile;
  }
}
