# `cmake --install`: the program, the game's files, the menu entry, its icon, the AppStream
# metainfo, the manual page and the licence, laid out as a Linux desktop expects:
#   <prefix>/games/eggrace                       (EGGRACE_INSTALL_BINDIR: games or bin)
#   <prefix>/share/eggrace/                      scenes, sprites, texts, sounds, ...
#   <prefix>/share/applications/<app id>.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/<app id>.png
#   <prefix>/share/metainfo/<app id>.metainfo.xml
#   <prefix>/share/man/man6/eggrace.6.gz
#   <prefix>/share/doc/eggrace/copyright, changelog.gz
# The program finds its files at ../share/eggrace from its own folder, so the program's folder
# must sit right under the prefix.
set(EGGRACE_INSTALL_BINDIR "games" CACHE STRING "Folder of the installed program under the prefix (games or bin)")
if(NOT EGGRACE_INSTALL_BINDIR MATCHES "^[A-Za-z0-9_.-]+$")
  message(FATAL_ERROR "EGGRACE_INSTALL_BINDIR must be one folder right under the prefix (games or bin), "
    "since the program looks for its files at ../share/eggrace")
endif()
set(EGGRACE_RELEASE_DATE "2026-12-31" CACHE STRING "Release date of this version (AppStream)")
set(EGGRACE_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The icon at every size, rendered from the game's own sprites.
add_executable(eggrace_icon tools/icon/main.cpp)
target_link_libraries(eggrace_icon PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
set(EGGRACE_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(icon_files)
foreach(size ${EGGRACE_ICON_SIZES})
  list(APPEND icon_files "${EGGRACE_ICON_DIR}/${size}x${size}/apps/${EGGRACE_APP_ID}.png")
endforeach()
set(icon_sprites ${CMAKE_SOURCE_DIR}/assets/sprites/bg_fluid.svg ${CMAKE_SOURCE_DIR}/assets/sprites/egg.svg
  ${CMAKE_SOURCE_DIR}/assets/sprites/hero_swim_0.svg)
add_custom_command(OUTPUT ${icon_files}
  COMMAND eggrace_icon ${CMAKE_SOURCE_DIR}/assets/sprites ${EGGRACE_ICON_DIR} ${EGGRACE_APP_ID}
    ${EGGRACE_ICON_SIZES}
  DEPENDS eggrace_icon ${icon_sprites}
  COMMENT "Rendering the menu icon")

# The menu entry and the metainfo, with the texts of every language.
set(EGGRACE_DESKTOP_DIR "${CMAKE_BINARY_DIR}/desktop")
set(EGGRACE_DESKTOP_FILE "${EGGRACE_DESKTOP_DIR}/${EGGRACE_APP_ID}.desktop")
set(EGGRACE_METAINFO_FILE "${EGGRACE_DESKTOP_DIR}/${EGGRACE_APP_ID}.metainfo.xml")
file(GLOB desktop_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/strings/*/UI.desktop.json)
add_custom_command(OUTPUT ${EGGRACE_DESKTOP_FILE} ${EGGRACE_METAINFO_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EGGRACE_DESKTOP_DIR}
  COMMAND ${CMAKE_COMMAND} -DSTRINGS_DIR=${CMAKE_SOURCE_DIR}/assets/strings -DOUT_DIR=${EGGRACE_DESKTOP_DIR}
    -DAPP_ID=${EGGRACE_APP_ID} -DWEB_PAGE=${EGGRACE_WEB_PAGE} -DVERSION=${PROJECT_VERSION}
    -DDATE=${EGGRACE_RELEASE_DATE} -P ${CMAKE_SOURCE_DIR}/cmake/DesktopFiles.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/DesktopFiles.cmake ${desktop_texts}
  COMMENT "Writing the menu entry and the metainfo")

# The manual page, compressed as Debian keeps them.
set(EGGRACE_MANPAGE_GZ "${EGGRACE_MANPAGE}.gz")
add_custom_command(OUTPUT ${EGGRACE_MANPAGE_GZ}
  COMMAND gzip -9nkf ${EGGRACE_MANPAGE}
  DEPENDS ${EGGRACE_MANPAGE}
  COMMENT "Compressing the manual page")

# The release notes, newest first; the top entry is this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^eggrace \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}'; its top entry must be version ${PROJECT_VERSION}")
endif()
set(EGGRACE_CHANGELOG_GZ "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT ${EGGRACE_CHANGELOG_GZ}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${EGGRACE_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the release notes")

add_custom_target(eggrace_desktop ALL DEPENDS ${icon_files} ${EGGRACE_DESKTOP_FILE} ${EGGRACE_METAINFO_FILE}
  ${EGGRACE_MANPAGE_GZ} ${EGGRACE_CHANGELOG_GZ})

install(TARGETS eggrace RUNTIME DESTINATION ${EGGRACE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/eggrace PATTERN "README.md" EXCLUDE)
install(DIRECTORY ${EGGRACE_SOUND_DIR}/ DESTINATION share/eggrace/sounds PATTERN ".stamp" EXCLUDE)
install(FILES ${EGGRACE_DESKTOP_FILE} DESTINATION share/applications)
install(FILES ${EGGRACE_METAINFO_FILE} DESTINATION share/metainfo)
install(DIRECTORY ${EGGRACE_ICON_DIR} DESTINATION share/icons)
install(FILES ${EGGRACE_MANPAGE_GZ} DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/eggrace RENAME copyright)
install(FILES ${EGGRACE_CHANGELOG_GZ} DESTINATION share/doc/eggrace)
