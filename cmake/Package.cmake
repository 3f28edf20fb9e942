# `cpack` (scripts/package.sh): a Debian package of what cmake/Install.cmake installs, under /usr.
# Its dependencies are the libraries the program actually links (dpkg-shlibdeps) and the font
# packages the game looks its fonts up in. It installs nothing into a home folder and has no
# scripts of its own, so removing it leaves every player's save.
set(EGGRACE_MAINTAINER "The eggrace team <team@eggrace.example>" CACHE STRING "Maintainer of the Debian package")
# cpack packs what is built and builds nothing itself (scripts/package.sh builds the program and
# its files first): no test or benchmark is built for a package, and a cpack run beside the
# tests rebuilds nothing under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME eggrace)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${EGGRACE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
file(READ ${CMAKE_SOURCE_DIR}/assets/strings/en/UI.desktop.json desktop_texts)
string(JSON CPACK_PACKAGE_DESCRIPTION_SUMMARY GET "${desktop_texts}" DesktopSummary)
string(JSON description GET "${desktop_texts}" DesktopDescription)
# Control files keep lines short: the paragraph broken before 80 columns.
string(REPLACE " " ";" words "${description}")
set(CPACK_PACKAGE_DESCRIPTION "")
set(line "")
foreach(word ${words})
  string(LENGTH "${line} ${word}" n)
  if(line AND n GREATER 76)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}\n")
    set(line "${word}")
  elseif(line)
    string(APPEND line " ${word}")
  else()
    set(line "${word}")
  endif()
endforeach()
string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${EGGRACE_WEB_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
