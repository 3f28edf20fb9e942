# Writes the menu entry (.desktop) and the AppStream metainfo of the game, their texts in every
# language of the game's string tables (strings/<code>/UI.desktop.json).
#   cmake -DSTRINGS_DIR=... -DOUT_DIR=... -DAPP_ID=... -DWEB_PAGE=... -DVERSION=... -DDATE=...
#         -P DesktopFiles.cmake

# The desktop's and AppStream's name of a language of the game.
function(desktop_locale code out)
  if(code STREQUAL "zh")
    set(${out} "zh_CN" PARENT_SCOPE)
  elseif(code STREQUAL "zh-TW")
    set(${out} "zh_TW" PARENT_SCOPE)
  else()
    set(${out} "${code}" PARENT_SCOPE)
  endif()
endfunction()

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(read_texts code summary description)
  file(READ "${STRINGS_DIR}/${code}/UI.desktop.json" json)
  string(JSON s GET "${json}" DesktopSummary)
  string(JSON d GET "${json}" DesktopDescription)
  set(${summary} "${s}" PARENT_SCOPE)
  set(${description} "${d}" PARENT_SCOPE)
endfunction()

file(GLOB codes LIST_DIRECTORIES true RELATIVE "${STRINGS_DIR}" "${STRINGS_DIR}/*")
list(SORT codes)
list(REMOVE_ITEM codes en)
read_texts(en summary description)
if(NOT WEB_PAGE MATCHES "/$")
  string(APPEND WEB_PAGE "/")
endif()

# The menu entry.
set(d "[Desktop Entry]\nType=Application\nName=eggrace\nComment=${summary}\n")
foreach(code ${codes})
  read_texts(${code} s x)
  desktop_locale(${code} l)
  string(APPEND d "Comment[${l}]=${s}\n")
endforeach()
string(APPEND d "Exec=eggrace\nIcon=${APP_ID}\nTerminal=false\nCategories=Game;ArcadeGame;\n"
  "StartupWMClass=eggrace\n")
file(WRITE "${OUT_DIR}/${APP_ID}.desktop" "${d}")

# The metainfo. Screenshots are ones the game took (scripts/screenshots.sh), published on its web page.
xml_escape("${summary}" summary)
xml_escape("${description}" description)
xml_escape("${WEB_PAGE}" page)
set(m "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n"
  "  <id>${APP_ID}</id>\n  <metadata_license>CC0-1.0</metadata_license>\n"
  "  <project_license>MIT</project_license>\n  <name>eggrace</name>\n"
  "  <summary>${summary}</summary>\n")
foreach(code ${codes})
  read_texts(${code} s x)
  desktop_locale(${code} l)
  xml_escape("${s}" s)
  string(APPEND m "  <summary xml:lang=\"${l}\">${s}</summary>\n")
endforeach()
string(APPEND m "  <developer_name>The eggrace team</developer_name>\n"
  "  <description>\n    <p>${description}</p>\n")
foreach(code ${codes})
  read_texts(${code} s x)
  desktop_locale(${code} l)
  xml_escape("${x}" x)
  string(APPEND m "    <p xml:lang=\"${l}\">${x}</p>\n")
endforeach()
string(APPEND m "  </description>\n"
  "  <launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>\n"
  "  <url type=\"homepage\">${page}</url>\n"
  "  <screenshots>\n")
set(kind " type=\"default\"")
foreach(shot Race Store Collection)
  string(TOLOWER ${shot} file)
  file(READ "${STRINGS_DIR}/en/UI.desktop.json" json)
  string(JSON caption GET "${json}" DesktopShot${shot})
  xml_escape("${caption}" caption)
  string(APPEND m "    <screenshot${kind}>\n      <caption>${caption}</caption>\n")
  foreach(code ${codes})
    file(READ "${STRINGS_DIR}/${code}/UI.desktop.json" json)
    string(JSON caption GET "${json}" DesktopShot${shot})
    xml_escape("${caption}" caption)
    desktop_locale(${code} l)
    string(APPEND m "      <caption xml:lang=\"${l}\">${caption}</caption>\n")
  endforeach()
  string(APPEND m "      <image>${page}screenshots/${file}.png</image>\n    </screenshot>\n")
  set(kind "")
endforeach()
string(APPEND m "  </screenshots>\n"
  "  <content_rating type=\"oars-1.1\">\n"
  "    <content_attribute id=\"violence-cartoon\">mild</content_attribute>\n"
  "  </content_rating>\n"
  "  <supports>\n    <control>pointing</control>\n    <control>keyboard</control>\n    <control>touch</control>\n  </supports>\n"
  "  <provides>\n    <binary>eggrace</binary>\n  </provides>\n"
  "  <releases>\n    <release version=\"${VERSION}\" date=\"${DATE}\"/>\n  </releases>\n"
  "</component>\n")
file(WRITE "${OUT_DIR}/${APP_ID}.metainfo.xml" "${m}")
