# `make uninstall`: removes what cmake/Install.cmake installs below
# DESTDIR + PREFIX, and the folders it made when they are left empty.
# Run as: cmake -DPREFIX=<prefix> [-DDESTDIR=<dir>] -P cmake/Uninstall.cmake
if(NOT PREFIX)
  message(FATAL_ERROR "PREFIX is not set")
endif()
set(root "${DESTDIR}${PREFIX}")
set(app_id org.brevorn.brevorn)
set(files
  bin/brevorn bin/loopconv bin/kxrender
  share/applications/${app_id}.desktop
  share/metainfo/${app_id}.metainfo.xml)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND files share/icons/hicolor/${size}x${size}/apps/${app_id}.png)
endforeach()
foreach(f ${files})
  if(EXISTS "${root}/${f}" OR IS_SYMLINK "${root}/${f}")
    message(STATUS "Removing ${root}/${f}")
    file(REMOVE "${root}/${f}")
  endif()
endforeach()
# Folders that are the game's alone go whole.
foreach(d lib/brevorn share/brevorn)
  if(IS_DIRECTORY "${root}/${d}")
    message(STATUS "Removing ${root}/${d}")
    file(REMOVE_RECURSE "${root}/${d}")
  endif()
endforeach()
# Folders the game's files share with others only when nothing else is left
# in them (never bin, lib or share themselves).
set(shared share/metainfo share/applications)
foreach(size 256 128 64 48 32 24 16)
  list(APPEND shared share/icons/hicolor/${size}x${size}/apps share/icons/hicolor/${size}x${size})
endforeach()
list(APPEND shared share/icons/hicolor share/icons)
foreach(d ${shared})
  if(IS_DIRECTORY "${root}/${d}")
    file(GLOB left LIST_DIRECTORIES true "${root}/${d}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${root}/${d}")
    endif()
  endif()
endforeach()
