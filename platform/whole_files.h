// Files taken whole: read, written, probed, digested, recognised.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/file_streams.h"
#include "platform/native_file.h"

// Device and index number of an open file, to recognise one file under two names.
struct FileIdentity {
  native::Facts facts;
  static FileIdentity Of(native::Handle file) { return {native::FactsOf(file)}; }
  bool SameAs(const FileIdentity& o) const {
    return facts.valid && o.facts.valid && facts.device == o.facts.device && facts.index == o.facts.index;
  }
};

// The digest of a regular file's content, read as the program reads its own
// files back; nullopt when it cannot be opened or read.
std::optional<FileDigest> DigestOfFile(const std::string& path);

// Reads at most `limit` bytes from the start of a regular file; nullopt when
// it cannot be opened or read, or is not a regular file.
std::optional<std::string> ReadFilePrefix(const std::string& path, std::size_t limit);
// Writes the bytes as the whole content of the file (created or emptied).
std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view bytes);

// Opens the file for reading and closes it again: the error when it cannot be
// opened, else what the system knows of it (into `facts` when given).
std::optional<FileError> ProbeFile(const std::string& path, native::Facts* facts = nullptr);

// Opens a regular file (native::OpenRegular) and closes it again: the error
// when it cannot be opened, or native::kNotRegularFile (a Read error) when it
// is not a regular file.
std::optional<FileError> ProbeRegularFile(const std::string& path);

// The text with each CR LF pair as one '\n' (a lone CR stays): what a file
// stored with CR LF line ends holds for the program, or the bytes to write
// so that they are stored with the line ends they have.
std::string WithoutCrLf(std::string_view text);
