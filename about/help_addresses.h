// The addresses of the help pages and of the program's home page: those of
// the settings file, or else the pages installed with the program.
#pragma once

#include <string>

#include "settings/settings.h"

std::string HelpPageEnglish(const BrindlemarkConf& conf);
std::string HelpPageRussian(const BrindlemarkConf& conf);
std::string MakerSite(const BrindlemarkConf& conf);

// The page `name` shipped with the program whose file is `programPath`: in
// the help folder of the installation it runs from (found from the
// program's own folder, so that any installation prefix works), or in the
// source tree when the program runs from its build folder.
std::string ShippedPage(const std::string& programPath, const std::string& name);

// "file://" and the path, with the bytes that an address cannot hold
// percent-encoded.
std::string FileAddress(const std::string& path);
