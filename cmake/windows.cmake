# The Windows build (cross-compiled with MinGW-w64, see tools/build-windows):
# both programs on the plain Win32 API, no Qt. The logic is the same code as
# on Linux; platform/win32/ provides the system's side.

set(SRC ${CMAKE_SOURCE_DIR})
# Wide-character ("W") Win32 functions by default; no min/max macros.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

# The engine and the settings, with the system's side of the platform layer
# (platform/win32 in the place of platform/posix).
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS
  ${SRC}/about/*.cpp ${SRC}/settings/*.cpp ${SRC}/lookup/*.cpp ${SRC}/report/*.cpp ${SRC}/platform/*.cpp)
add_library(brindlemark_engine STATIC ${ENGINE_SOURCES}
  ${SRC}/platform/win32/native_file_win32.cpp
  ${SRC}/platform/win32/text_win32.cpp)
target_include_directories(brindlemark_engine PUBLIC ${SRC})
# The header-only hash tables of Debian's robin-map-dev: their folder alone,
# copied into the build, since /usr/include as a whole holds Linux's headers.
find_path(TSL_ROBIN_MAP_INCLUDE tsl/robin_set.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${TSL_ROBIN_MAP_INCLUDE}/tsl DESTINATION ${CMAKE_BINARY_DIR}/header-only)
target_include_directories(brindlemark_engine SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/header-only)
# The help pages lie in docs\ beside the program (about/help_addresses.cpp).
target_compile_definitions(brindlemark_engine PUBLIC BRINDLEMARK_HELP_DIR="docs" BRINDLEMARK_SOURCE_DOCS="docs")

# The main window's logic, without a view.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${SRC}/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/app/main\\.cpp$")
add_library(brindlemark_core STATIC ${APP_SOURCES})
target_link_libraries(brindlemark_core PUBLIC brindlemark_engine)

# The window's side of the platform: native controls from the descriptions.
file(GLOB WIN32_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/win32/*_gui.cpp)
add_library(brindlemark_win32 STATIC ${WIN32_SOURCES})
target_link_libraries(brindlemark_win32 PUBLIC brindlemark_core comctl32 comdlg32 shell32 gdi32 user32)

# The icon resource: brindlemark.ico, rendered from the packaging drawing.
include(${SRC}/packaging/icons.cmake)
configure_file(${SRC}/platform/win32/brindlemark.rc.in ${CMAKE_BINARY_DIR}/brindlemark.rc @ONLY)

add_executable(brindlemark WIN32 ${SRC}/app/win32/main.cpp ${CMAKE_BINARY_DIR}/brindlemark.rc)
add_dependencies(brindlemark brindlemark_icon)
target_link_libraries(brindlemark PRIVATE brindlemark_win32)
set_target_properties(brindlemark PROPERTIES OUTPUT_NAME brindlemark)

add_library(brindlemark_cli STATIC ${SRC}/cli/command_line.cpp)
target_link_libraries(brindlemark_cli PUBLIC brindlemark_engine)
target_compile_definitions(brindlemark_cli PRIVATE BRINDLEMARK_VERSION="${PROJECT_VERSION}")
add_executable(brindlemark-batch ${SRC}/cli/main.cpp ${CMAKE_BINARY_DIR}/brindlemark.rc)
add_dependencies(brindlemark-batch brindlemark_icon)
target_link_libraries(brindlemark-batch PRIVATE brindlemark_cli)

option(BRINDLEMARK_TESTS "Build the unit tests (run under Wine)" ON)
if(BRINDLEMARK_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The tests of the logic that hold on any system, and the Windows file
  # layer's own.
  set(TEST_SOURCES
    ${SRC}/tests/report_scan_test.cpp ${SRC}/tests/lookup_test.cpp ${SRC}/tests/language_test.cpp
    ${SRC}/tests/first_start_test.cpp ${SRC}/tests/startup_test.cpp ${SRC}/tests/cli_test.cpp
    ${SRC}/tests/support/temp_dir.cpp)
  file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${SRC}/tests/win32/*_test.cpp)
  add_executable(brindlemark_tests ${TEST_SOURCES} ${WIN32_TEST_SOURCES})
  target_include_directories(brindlemark_tests PRIVATE ${SRC}/tests)
  target_link_libraries(brindlemark_tests PRIVATE brindlemark_cli brindlemark_win32 gtest gtest_main)
  # The tests run under Wine, which shows the source tree on its drive Z:.
  target_compile_definitions(brindlemark_tests PRIVATE BRINDLEMARK_TEST_FIXTURES="Z:${SRC}/tests/fixtures")
  # The stand-in for "iexplore.exe" in the tests' Wine prefix.
  add_executable(record-launch WIN32 ${SRC}/tests/win32/record_launch.cpp)
  # What asks a window of the tests to close, as the taskbar does.
  add_executable(ask-to-close WIN32 ${SRC}/tests/win32/ask_to_close.cpp)
  target_link_libraries(ask-to-close PRIVATE shell32)

  # Wine's prefix (made once, kept in the build folder) and a wineserver for
  # the run; every Windows test needs them.
  set(WINE_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=\;iexplore.exe=n")
  add_test(NAME wine_setup COMMAND bash ${SRC}/tests/win32/wine_setup.sh ${CMAKE_BINARY_DIR})
  add_test(NAME wine_cleanup COMMAND bash ${SRC}/tests/win32/wine_cleanup.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)
  set_tests_properties(wine_cleanup PROPERTIES FIXTURES_CLEANUP wine LABELS windows)

  # One Wine start for the whole program (ctest puts the emulator, wine, in
  # front of it): a start per test case would cost half a second each. Under
  # a Russian locale, so that the ANSI code page is 1251. Left out: the cases
  # that hold only on Linux: help pages as file:// addresses (tests/win32 has
  # the Windows counterpart), three whose expected messages spell the
  # program's paths with '/' where Windows joins them with '\', and one that
  # expects a name list with LF line ends (win_batch compares the same kind
  # of run with the Linux program's files).
  set(LINUX_ONLY_TESTS
    AppTest.ASettingThatCannotBeWrittenStillTakesEffectAndIsReported
    AppTest.HelpPagesDefaultToThePagesShippedWithTheProgram
    Cli.PrintsSummaryAndPath
    Cli.UsageErrorsAndUnreadableFilesChangeNothing
    Cli.SecureAddressesOnAModernPage)
  list(JOIN LINUX_ONLY_TESTS ":" LINUX_ONLY_FILTER)
  add_test(NAME win_unit_tests COMMAND brindlemark_tests --gtest_brief=1 "--gtest_filter=-${LINUX_ONLY_FILTER}")
  set_tests_properties(win_unit_tests PROPERTIES LABELS windows TIMEOUT 300 FIXTURES_REQUIRED wine
    ENVIRONMENT "${WINE_ENV};LANG=ru_RU.UTF-8")

  # brindlemark-batch.exe against the Linux program, when its path is given.
  set(BRINDLEMARK_LINUX_BATCH "" CACHE FILEPATH "The Linux brindlemark-batch to compare the Windows one with")
  if(BRINDLEMARK_LINUX_BATCH)
    add_test(NAME win_batch COMMAND bash ${SRC}/tests/win32/test_wine_batch.sh ${BRINDLEMARK_LINUX_BATCH}
      ${CMAKE_BINARY_DIR})
    set_tests_properties(win_batch PROPERTIES LABELS windows TIMEOUT 300 FIXTURES_REQUIRED wine)
  endif()

  # The window under Wine in an X server of its own, driven with xdotool.
  add_test(NAME win_e2e_window COMMAND bash ${SRC}/tests/win32/test_wine_window.sh
    ${CMAKE_BINARY_DIR}/brindlemark.exe ${CMAKE_BINARY_DIR})
  set_tests_properties(win_e2e_window PROPERTIES LABELS "windows;e2e" TIMEOUT 300 RUN_SERIAL TRUE
    FIXTURES_REQUIRED wine)
  # A long run's progress window and its Cancel, with a large generated source.
  add_test(NAME win_e2e_progress COMMAND bash ${SRC}/tests/win32/test_wine_progress.sh
    ${CMAKE_BINARY_DIR}/brindlemark.exe ${CMAKE_BINARY_DIR})
  set_tests_properties(win_e2e_progress PROPERTIES LABELS "windows;e2e" TIMEOUT 300 RUN_SERIAL TRUE
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)
endif()

# The installer beside the zip, and its test under Wine.
include(${SRC}/packaging/windows/installer.cmake)
