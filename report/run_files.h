// The files that the batch runs write, all in the data directory.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

struct RunFiles {
  std::string names;           // "outdata.txt", one line per host found
  std::string staging;         // "o.txt", the source between margins
  std::string report;          // "out.html"
  std::string distinctReport;  // "oud.html", the report without repeats
  std::string distinctNames;   // "ou.txt", the name list without repeats

  // The files that every extraction run writes, and those that the removal
  // of repeated names adds.
  static constexpr std::array kRunOutputs = {&RunFiles::names, &RunFiles::staging, &RunFiles::report};
  static constexpr std::array kRemovalOutputs = {&RunFiles::distinctReport, &RunFiles::distinctNames};
  // How many files a run writes, with the removal or without it.
  static constexpr std::size_t Written(bool removed) {
    return kRunOutputs.size() + (removed ? kRemovalOutputs.size() : 0);
  }

  // The five files, each path composed by `pathOf` from the file's name.
  template <class PathOf>
  static RunFiles From(PathOf&& pathOf) {
    return {pathOf(std::string_view("outdata.txt")), pathOf(std::string_view("o.txt")),
            pathOf(std::string_view("out.html")), pathOf(std::string_view("oud.html")),
            pathOf(std::string_view("ou.txt"))};
  }
};
