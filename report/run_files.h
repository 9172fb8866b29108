// The files that the batch runs write, all in the data directory.
#pragma once

#include <string>
#include <string_view>

struct RunFiles {
  std::string names;           // "outdata.txt", one line per host found
  std::string staging;         // "o.txt", the source between margins
  std::string report;          // "out.html"
  std::string distinctReport;  // "oud.html", the report without repeats
  std::string distinctNames;   // "ou.txt", the name list without repeats

  // The five files, each path composed by `pathOf` from the file's name.
  template <class PathOf>
  static RunFiles From(PathOf&& pathOf) {
    return {pathOf(std::string_view("outdata.txt")), pathOf(std::string_view("o.txt")),
            pathOf(std::string_view("out.html")), pathOf(std::string_view("oud.html")),
            pathOf(std::string_view("ou.txt"))};
  }
};
