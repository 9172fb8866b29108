# The per-user installer brindlemark-setup-x86_64.exe, made with NSIS
# (makensis) from the shipped layout in stage/Brindlemark, which the zip of
# tools/build-windows holds too; and its test, which installs, starts and
# uninstalls it under Wine.
find_program(MAKENSIS makensis REQUIRED)
set(BRINDLEMARK_STAGE ${CMAKE_BINARY_DIR}/stage)
set(BRINDLEMARK_SETUP ${CMAKE_BINARY_DIR}/brindlemark-setup-x86_64.exe)
file(GLOB shipped_docs CONFIGURE_DEPENDS ${SRC}/docs/*.html ${SRC}/docs/*.css)
add_custom_command(OUTPUT ${BRINDLEMARK_SETUP}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/stage.sh ${CMAKE_STRIP} ${SRC} ${CMAKE_BINARY_DIR} ${BRINDLEMARK_STAGE}
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
    -DSTAGE=${BRINDLEMARK_STAGE}/Brindlemark -DICON=${CMAKE_BINARY_DIR}/brindlemark.ico
    -DOUTFILE=${BRINDLEMARK_SETUP} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
  DEPENDS brindlemark brindlemark-batch brindlemark_icon ${CMAKE_BINARY_DIR}/brindlemark.ico ${shipped_docs}
    ${CMAKE_CURRENT_LIST_DIR}/installer.nsi ${CMAKE_CURRENT_LIST_DIR}/stage.sh ${CMAKE_CURRENT_LIST_DIR}/README.txt
  COMMENT "Making the installer" VERBATIM)
add_custom_target(brindlemark_installer ALL DEPENDS ${BRINDLEMARK_SETUP})

if(BRINDLEMARK_TESTS)
  # What a shortcut holds, read through the shell's own IShellLink.
  add_executable(read-shortcut ${SRC}/tests/win32/read_shortcut.cpp)
  target_link_libraries(read-shortcut PRIVATE ole32 uuid shell32)
  add_test(NAME win_installer COMMAND bash ${SRC}/tests/win32/test_wine_installer.sh ${BRINDLEMARK_SETUP}
    ${CMAKE_BINARY_DIR})
  set_tests_properties(win_installer PROPERTIES LABELS "windows;e2e" TIMEOUT 300 RUN_SERIAL TRUE
    FIXTURES_REQUIRED wine)
endif()
