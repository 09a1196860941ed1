# `make install` (cmake --install) lays the game out for a prefix:
#   bin/                      brevorn, loopconv, kxrender
#   lib/brevorn/              libbvhost.so, libkorvax1x.so (private: found
#                             through the programs' run path, never the
#                             system's library path)
#   share/brevorn/            the data: gfx, wav, snd, map, doc/en, fonts
#   share/applications/       the desktop entry
#   share/metainfo/           the AppStream metadata
#   share/icons/hicolor/      the icons in the theme's sizes
# The list of what is installed is also in cmake/Uninstall.cmake.
set(BV_APP_ID org.brevorn.brevorn)

set(_bv_programs brevorn loopconv)
if(TARGET kxrender)
  list(APPEND _bv_programs kxrender)
endif()
set_target_properties(${_bv_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/brevorn")
set_target_properties(bvhost korvax1x PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_bv_programs} RUNTIME DESTINATION bin)
install(TARGETS bvhost korvax1x LIBRARY DESTINATION lib/brevorn)

# The generated data: what the game reads, nothing of the portable marker or
# the player's files of a build-folder run.
foreach(dir gfx wav snd map doc fonts)
  install(DIRECTORY ${BV_GAME_DIR}/${dir} DESTINATION share/brevorn)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/data/linux/brevorn.desktop.in
               ${CMAKE_BINARY_DIR}/linux/${BV_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/linux/brevorn.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/linux/${BV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/linux/${BV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/linux/${BV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
set(BV_ICON_SIZES 16 24 32 48 64 128 256)
foreach(size ${BV_ICON_SIZES})
  install(FILES ${BV_GAME_DIR}/icons/hicolor/${size}x${size}/apps/brevorn.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${BV_APP_ID}.png)
endforeach()

# The build folder is a portable game: the marker keeps its files beside it.
configure_file(${PROJECT_SOURCE_DIR}/data/linux/portable.txt ${BV_GAME_DIR}/portable.txt COPYONLY)
