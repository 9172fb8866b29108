// The report's fixed header and trailer, byte for byte, as the tests and the
// fuzz targets expect them to be written.
#pragma once

#include <string>

inline const std::string kHeader =
    "<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n"
    "<center> <BR><BR> <table border=\"2\" width=\"500\"> ";
inline const std::string kTrailer = "</table><BR></BODY></HTML>\n";
