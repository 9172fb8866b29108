/*
 * Turns a set's entries into NUL-ended text fields and back. Names are written relative to the
 * folder, so decoding needs the same folder to make paths of them again. The decoder settles the
 * form by the header, checks the sum, then takes the fields one record at a time and checks a
 * record's names before it builds paths from them. One bad record refuses the whole journal, so a
 * caller never gets part of a set.
 */
#include "store/journal.h"

#include <charconv>
#include <cstdio>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/native_file.h"
#include "platform/paths.h"
#include "store/staging_name.h"

namespace {

// The length is given so that the closing NUL counts: 21 characters and the NUL make 22. Both
// headers must stay equally long, as DecodeJournal strips either by the size of the newer one.
constexpr std::string_view kJournalHeaderV1{"brindlemark journal 1\0", 22};
constexpr std::string_view kJournalHeader{"brindlemark journal 2\0", 22};
constexpr std::string_view kPending = "pending";
constexpr std::string_view kSet = "set";
constexpr std::string_view kSum = "sum ";

// A name that passes cannot lead out of the folder it is joined to.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(native::kSeparators) == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// "sub/name" or "name" split in two (`sub` empty); false unless both are
// plain names.
bool SplitRelative(std::string_view relative, std::string_view& sub, std::string_view& name) {
  const std::size_t slash = relative.find('/');
  sub = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  // "/o.txt" leaves `sub` empty but is refused, because a slash was found and an empty name is not
  // plain.
  return PlainName(name) && (slash == std::string_view::npos || PlainName(sub));
}

std::string Hex(std::uint64_t n) {
  // Sixteen hex digits and the closing NUL.
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(n));
  return b;
}

std::optional<std::uint64_t> NumberIn(std::string_view text, int base) {
  std::uint64_t n = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  // The number must fill the whole text: "12x" is refused, and so is one too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The journal's bytes, as the head of store/journal.h describes them.
std::string EncodeJournal(const std::string& folder, std::string_view kind, const std::string& moment,
                          const std::vector<SetEntry>& entries) {
  std::string bytes(kJournalHeader);
  for (std::string_view field : {kind, std::string_view(moment)}) (bytes += field) += '\0';
  for (const SetEntry& e : entries) {
    for (const std::string* path : {&e.final, &e.temp, &e.backup})
      (bytes += path->empty() ? "" : RelativeName(folder, *path)) += '\0';
    (bytes += e.temp.empty() ? "" : std::to_string(e.digest.size)) += '\0';
    (bytes += e.temp.empty() ? "" : Hex(e.digest.hash)) += '\0';
  }
  (bytes += kSum) += Hex(XXH3_64bits(bytes.data(), bytes.size()));
  bytes += '\0';
  return bytes;
}

}  // namespace

std::string RelativeName(const std::string& folder, const std::string& path) {
  const std::string parent = FolderOf(path);
  // Folders are compared as text, so `path` must spell the folder as `folder` does. One subfolder
  // is the deepest that gets a name.
  if (parent == folder) return FileNameOf(path);
  if (FolderOf(parent) == folder) return FileNameOf(parent) + '/' + FileNameOf(path);
  return "";
}

std::string PendingJournal() {
  std::string bytes = EncodeJournal("", kPending, "", {});
  // The padding follows the sum, where the decoder has already stopped.
  bytes.resize(kJournalBytes, '\0');
  return bytes;
}

// Not padded here: Commit pads the bytes when they go over the begun journal.
std::string SetJournal(const std::string& folder, const std::string& moment, const std::vector<SetEntry>& entries) {
  return EncodeJournal(folder, kSet, moment, entries);
}

std::optional<Journal> DecodeJournal(const std::string& folder, std::string_view bytes, const JournalNames& names) {
  const bool v1 = bytes.starts_with(kJournalHeaderV1);
  if (!v1 && !bytes.starts_with(kJournalHeader)) return std::nullopt;
  const std::string_view whole = bytes;
  bytes.remove_prefix(kJournalHeader.size());
  std::vector<std::string_view> fields;
  Journal journal;
  // Without digests to compare, SettleReplacements prefers the new set.
  journal.verified = !v1;
  // The earlier form has no sum field, so its fields run to the end of the bytes.
  bool summed = v1;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    // A field without its NUL was cut short.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = bytes.substr(0, end);
    if (!v1 && field.starts_with(kSum)) {
      const auto sum = NumberIn(field.substr(kSum.size()), 16);
      // The sum covers the bytes before its own field, header included, as EncodeJournal hashes
      // before it appends the sum.
      const std::size_t at = static_cast<std::size_t>(field.data() - whole.data());
      if (!sum || *sum != XXH3_64bits(whole.data(), at)) return std::nullopt;
      summed = true;
      // Reading on would take the padding for empty fields.
      break;
    }
    fields.push_back(field);
    bytes.remove_prefix(end + 1);
  }
  if (!summed) return std::nullopt;
  const std::size_t width = v1 ? 3 : 5;
  std::size_t at = 0;
  if (!v1) {
    if (fields.size() < 2) return std::nullopt;
    if (fields[0] == kPending) {
      journal.pending = true;
      return journal;
    }
    if (fields[0] != kSet) return std::nullopt;
    journal.moment = fields[1];
    at = 2;
  }
  // Two files in the newer form give 2 + 2 * 5 = 12 fields, and the 10 after kind and moment
  // divide evenly.
  if ((fields.size() - at) % width != 0) return std::nullopt;
  for (; at < fields.size(); at += width) {
    const std::string_view final = fields[at], temp = fields[at + 1], backup = fields[at + 2];
    std::string_view sub, name, tempSub, tempName, backupSub, backupName;
    if (!SplitRelative(final, sub, name)) return std::nullopt;
    // `names` replaces the default rule, so a subfolder passes only when the caller allows it.
    if (names ? !names(final) : !sub.empty()) return std::nullopt;
    // Such a record would leave nothing to move; Commit records none.
    if (temp.empty() && backup.empty()) return std::nullopt;
    if (!temp.empty() &&
        (!SplitRelative(temp, tempSub, tempName) || tempSub != sub || !IsStagingName(tempName, Staging::New)))
      return std::nullopt;
    if (!backup.empty() && (!SplitRelative(backup, backupSub, backupName) || backupSub != sub ||
                            !IsStagingName(backupName, Staging::Previous)))
      return std::nullopt;
    // One base serves all three names, since the subfolders of the other two were checked against
    // the final name's.
    const std::string base = sub.empty() ? folder : JoinPath(folder, sub);
    SetEntry e{JoinPath(base, name),
               temp.empty() ? "" : JoinPath(base, tempName),
               backup.empty() ? "" : JoinPath(base, backupName),
               {}};
    // A retired file has no new file: its size and hash fields are empty and its digest keeps the
    // default.
    if (!v1 && !temp.empty()) {
      const auto size = NumberIn(fields[at + 3], 10);
      const auto hash = NumberIn(fields[at + 4], 16);
      if (!size || !hash) return std::nullopt;
      e.digest = {*size, *hash};
    }
    journal.entries.push_back(std::move(e));
  }
  return journal;
}
