# The Debian package: `cpack -G DEB` in a build folder (or tools/package)
# makes brindlemark_<version>_<arch>.deb of everything the install rules put
# in place, for /usr. The help pages are found from the program's own
# folder, so the package may be made from any build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlemark)
set(CPACK_PACKAGE_VENDOR "Brindlemark")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TIC lookups and TIC reports of web sites")
set(CPACK_PACKAGE_DESCRIPTION
    "Looks up the Yandex TIC (thematic citation index) of a web site in the search\n\
engine's catalogue through the browser, and turns text, HTML or RTF files into\n\
a list of the hosts they link to and an HTML report of their citation\n\
counters. The window speaks Russian and English; brindlemark-batch runs the\n\
same reports from a command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brindlemark developers")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link to (Qt 6, the C++ runtime) are found by
# dpkg-shlibdeps; what they start or load by name is declared here: Qt's
# platform plugins, and xdg-open, which opens the data file, the reports and
# the lookups.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
# Qt's dialogs in the desktop's language; fonts with the widths of the ones
# the windows name.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation")
include(CPack)
