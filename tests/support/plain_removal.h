// The removal of repeated names done the plain way, on C streams: every name
// of the list is looked up by reading the distinct-name list from its start
// in reads of 99 characters, and appended to it when new. The reference that
// the fast removal is checked against.
#pragma once

#include <string>
#include <string_view>

// Reads `names`, writes the report without repeats to `report` and the
// distinct names to `distinct`. False when a file cannot be opened or written.
bool PlainRemoveRepeatedNames(const std::string& names, const std::string& report, const std::string& distinct,
                              std::string_view engineHost = "www.yandex.ru");
