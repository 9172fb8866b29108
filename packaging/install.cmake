# What the Linux installation puts around the programs: the icon at every
# size of the icon theme, the AppStream metainfo that software centres list
# the program by (its id names the desktop entry as its launchable), the
# programs' man pages, compressed as Debian's are (gzip -9n: no name and no
# time inside, so that the same page gives the same bytes), and the
# copyright file in Debian's machine-readable format. The metainfo and the
# man pages carry the day of the build: a step of every build writes them
# into the build folder, changed only when the day (or the text) changes.
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

set(BRINDLEMARK_APP_ID org.brindlemark.brindlemark)
set(dated_dir ${CMAKE_BINARY_DIR}/dated)
set(dated_files
  ${CMAKE_CURRENT_LIST_DIR}/${BRINDLEMARK_APP_ID}.metainfo.xml ${dated_dir}/${BRINDLEMARK_APP_ID}.metainfo.xml
  ${PROJECT_SOURCE_DIR}/app/brindlemark.1 ${dated_dir}/brindlemark.1
  ${PROJECT_SOURCE_DIR}/cli/brindlemark-batch.1 ${dated_dir}/brindlemark-batch.1)
add_custom_target(brindlemark_dated ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dated_dir}
  COMMAND ${CMAKE_COMMAND} "-DFILES=${dated_files}" -P ${CMAKE_CURRENT_LIST_DIR}/dated.cmake
  COMMAND gzip -9nfk ${dated_dir}/brindlemark.1 ${dated_dir}/brindlemark-batch.1
  BYPRODUCTS ${dated_dir}/${BRINDLEMARK_APP_ID}.metainfo.xml ${dated_dir}/brindlemark.1
    ${dated_dir}/brindlemark-batch.1 ${dated_dir}/brindlemark.1.gz ${dated_dir}/brindlemark-batch.1.gz
  COMMENT "Dating the metainfo and the man pages" VERBATIM)
install(FILES ${dated_dir}/${BRINDLEMARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dated_dir}/brindlemark.1.gz ${dated_dir}/brindlemark-batch.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindlemark)
