// The addresses of the help pages and of the program's home page: those of
// the settings file, or else the pages installed with the program.
#pragma once

#include <string>

#include "settings/settings.h"

std::string HelpPageEnglish(const BrindlemarkConf& conf);
std::string HelpPageRussian(const BrindlemarkConf& conf);
std::string MakerSite(const BrindlemarkConf& conf);

// "file://" and the path, with the bytes that an address cannot hold
// percent-encoded.
std::string FileAddress(const std::string& path);
