/*
 * Digests, reads, writes and probes files in one call each, opening and closing them within it. A
 * read that fails midway gives nullopt, not a partial result. Where line ends are stored as CR LF,
 * the digest counts each pair as one '\n', in the size as well as in the hash.
 */
#include "platform/whole_files.h"

#include <algorithm>
#include <memory>

#define XXH_INLINE_ALL
#include <xxhash.h>

std::optional<FileDigest> DigestOfFile(const std::string& path) {
  native::Handle file = native::kNoFile;
  if (native::OpenRegular(path, file) != 0) return std::nullopt;
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  const auto buf = std::make_unique_for_overwrite<char[]>(kBlockSize);
  std::uint64_t size = 0;
  bool crPending = false;  // CR LF files: a CR at the end of a block
  bool ok = true;
  for (;;) {
    std::size_t got = 0;
    if (native::Read(file, buf.get(), kBlockSize, got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!native::kCrLfLineEnds) {
      XXH3_64bits_update(&state, buf.get(), got);
      size += got;
      continue;
    }
    // Each CR LF pair counts as the '\n' that was written.
    std::string plain;
    // One more than was read, since a CR held back from the block before may come out ahead of
    // this block's bytes.
    plain.reserve(got + 1);
    for (std::size_t i = 0; i < got; ++i) {
      const char c = buf[i];
      // A CR is held until the next byte shows whether it belongs to a pair: "\r\r\n" gives
      // "\r\n", even when a block ends between the bytes.
      if (crPending && c != '\n') plain += '\r';
      crPending = c == '\r';
      if (!crPending) plain += c;
    }
    XXH3_64bits_update(&state, plain.data(), plain.size());
    size += plain.size();
  }
  native::Close(file);
  if (!ok) return std::nullopt;
  // The file ended on a held CR with no '\n' after it, so it counts as a lone one.
  if (crPending) {
    XXH3_64bits_update(&state, "\r", 1);
    ++size;
  }
  return FileDigest{size, XXH3_64bits_digest(&state)};
}

std::optional<std::string> ReadFilePrefix(const std::string& path, std::size_t limit) {
  native::Handle file = native::kNoFile;
  if (native::OpenRegular(path, file) != 0) return std::nullopt;
  std::string text;
  char buf[4096];
  bool ok = true;
  while (text.size() < limit) {
    std::size_t got = 0;
    // Asks for no more than is still wanted, so the text cannot outgrow `limit`.
    if (native::Read(file, buf, std::min(sizeof buf, limit - text.size()), got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(buf, got);
  }
  native::Close(file);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view bytes) {
  ByteWriter writer;
  if (auto e = writer.Open(path)) return e;
  writer.Write(bytes);
  return writer.Close();
}

std::optional<FileError> ProbeFile(const std::string& path, native::Facts* facts) {
  native::Handle file = native::kNoFile;
  if (int code = native::Open(path, native::Access::Read, file)) return FileError{FileAction::Open, path, code};
  // Needs the open handle, so it comes before Close; when the open fails, `facts` stays untouched.
  if (facts) *facts = native::FactsOf(file);
  native::Close(file);
  return std::nullopt;
}

std::optional<FileError> ProbeRegularFile(const std::string& path) {
  native::Handle file = native::kNoFile;
  if (int code = native::OpenRegular(path, file))
    return FileError{code == native::kNotRegularFile ? FileAction::Read : FileAction::Open, path, code};
  native::Close(file);
  return std::nullopt;
}

std::string WithoutCrLf(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}
