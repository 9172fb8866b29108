# The Windows build's own part (cross-compiled with MinGW-w64, see
# tools/build-windows): both programs on the plain Win32 API, no Qt. The
# libraries and brindlemark-batch are CMakeLists.txt's, the same as on Linux
# with platform/windows and platform/win32 in the place of platform/posix and
# platform/qt; this adds what only Windows has.

set(SRC ${CMAKE_SOURCE_DIR})

# XXH3 (Debian's libxxhash-dev, used header-only; copied alone, since
# /usr/include as a whole holds Linux's headers): the names' hash and the
# digest of the files put in place.
find_path(XXHASH_INCLUDE xxhash.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${XXHASH_INCLUDE}/xxhash.h DESTINATION ${CMAKE_BINARY_DIR}/header-only)
target_include_directories(brindlemark_engine SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/header-only)
# brindlemark-batch's arguments from the wide command line (CommandLineToArgvW).
target_link_libraries(brindlemark_engine PUBLIC shell32)
# The help pages lie in docs\ beside the program (about/help_addresses.cpp).
target_compile_definitions(brindlemark_window_logic PUBLIC BRINDLEMARK_HELP_DIR="docs" BRINDLEMARK_SOURCE_DOCS="docs")

# The window's side of the platform: native controls from the descriptions.
target_link_libraries(brindlemark_win32_view PUBLIC comctl32 comdlg32 shell32 gdi32 user32 ole32 oleacc uuid)

# The icon resource: brindlemark.ico, rendered from the packaging drawing.
include(${SRC}/packaging/icons.cmake)
configure_file(${SRC}/platform/win32/brindlemark.rc.in ${CMAKE_BINARY_DIR}/brindlemark.rc @ONLY)
# The resource compiler does not tell what the script includes: a changed
# manifest compiles the resources again.
set_source_files_properties(${CMAKE_BINARY_DIR}/brindlemark.rc PROPERTIES
  OBJECT_DEPENDS ${SRC}/platform/win32/brindlemark.manifest)

add_executable(brindlemark WIN32 ${SRC}/app/win32/main.cpp ${CMAKE_BINARY_DIR}/brindlemark.rc)
add_dependencies(brindlemark brindlemark_icon)
target_link_libraries(brindlemark PRIVATE brindlemark_win32_view)
set_target_properties(brindlemark PROPERTIES OUTPUT_NAME brindlemark)

# brindlemark-batch.exe carries the same icon and version resource.
target_sources(brindlemark-batch PRIVATE ${CMAKE_BINARY_DIR}/brindlemark.rc)
add_dependencies(brindlemark-batch brindlemark_icon)

# The tests, under Wine (tests/win32/CMakeLists.txt).
if(BRINDLEMARK_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()

# The installer beside the zip, and its test under Wine.
include(${SRC}/packaging/windows/installer.cmake)
