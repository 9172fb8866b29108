# The icon, drawn once as packaging/brindlemark.svg and rendered at the sizes
# of the desktop's icon theme with rsvg-convert (Debian's librsvg2-bin). On
# Linux the renderings go into the hicolor theme, the drawing itself beside
# them as the scalable icon; the Windows build packs them into brindlemark.ico
# (target brindlemark_icon) for the programs' icon resource.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(BRINDLEMARK_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/brindlemark.svg)
set(BRINDLEMARK_ICON_SIZES 16 24 32 48 64 128 256)
set(BRINDLEMARK_ICON_PNGS)
foreach(size IN LISTS BRINDLEMARK_ICON_SIZES)
  set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(OUTPUT ${dir}/brindlemark.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/brindlemark.png ${BRINDLEMARK_ICON_SVG}
    DEPENDS ${BRINDLEMARK_ICON_SVG} VERBATIM)
  list(APPEND BRINDLEMARK_ICON_PNGS ${dir}/brindlemark.png)
endforeach()

if(WIN32)
  # Every size as a bitmap with its alpha channel, but the largest, which is
  # kept as PNG (as Windows Vista and later read it) to keep the file small.
  find_program(ICOTOOL icotool REQUIRED)
  set(bitmaps ${BRINDLEMARK_ICON_PNGS})
  list(POP_BACK bitmaps largest)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/brindlemark.ico
    COMMAND ${ICOTOOL} -c -o ${CMAKE_BINARY_DIR}/brindlemark.ico ${bitmaps} -r ${largest}
    DEPENDS ${BRINDLEMARK_ICON_PNGS} VERBATIM)
  add_custom_target(brindlemark_icon DEPENDS ${CMAKE_BINARY_DIR}/brindlemark.ico)
else()
  add_custom_target(brindlemark_icons ALL DEPENDS ${BRINDLEMARK_ICON_PNGS})
  foreach(size IN LISTS BRINDLEMARK_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/brindlemark.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${BRINDLEMARK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
