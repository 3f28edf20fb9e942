# The browser version's libraries: built to WebAssembly from Debian's source packages by
# scripts/build-web-deps.sh into EGGRACE_WEB_DEPS, and given here the target names the
# desktop build gets from pkg-config, so that every other line of the build is shared.
if(NOT EGGRACE_WEB_DEPS OR NOT EXISTS "${EGGRACE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "EGGRACE_WEB_DEPS must name the folder scripts/build-web-deps.sh printed")
endif()
set(EGGRACE_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(EGGRACE_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(EGGRACE_BUILD_FUZZ OFF CACHE BOOL "" FORCE)

function(eggrace_web_lib target)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(l ${W_LIBS})
    list(APPEND libs "${EGGRACE_WEB_DEPS}/lib/lib${l}.a")
  endforeach()
  set(incs "")
  foreach(i ${W_INCLUDES})
    list(APPEND incs "${EGGRACE_WEB_DEPS}/include${i}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${W_DEPS}"
    INTERFACE_INCLUDE_DIRECTORIES "${incs}")
endfunction()

eggrace_web_lib(PkgConfig::SDL2 LIBS SDL2 INCLUDES /SDL2 /.)
eggrace_web_lib(PkgConfig::FREETYPE LIBS freetype INCLUDES /freetype2)
eggrace_web_lib(PkgConfig::HARFBUZZ LIBS harfbuzz INCLUDES /harfbuzz DEPS PkgConfig::FREETYPE)
eggrace_web_lib(PkgConfig::FRIBIDI LIBS fribidi INCLUDES /fribidi /.)
eggrace_web_lib(PkgConfig::SDL2_TTF LIBS SDL2_ttf DEPS PkgConfig::SDL2 PkgConfig::HARFBUZZ PkgConfig::FREETYPE)
eggrace_web_lib(PkgConfig::SDL2_IMAGE LIBS SDL2_image DEPS PkgConfig::SDL2)
eggrace_web_lib(PkgConfig::SDL2_MIXER LIBS SDL2_mixer DEPS PkgConfig::SDL2)
eggrace_web_lib(PkgConfig::UNIBREAK LIBS unibreak INCLUDES /.)
eggrace_web_lib(SQLite::SQLite3 LIBS sqlite3 INCLUDES /.)
# nlohmann-json is headers only: Debian's copy, seen through a folder of its own (the host's
# /usr/include as a whole would shadow the browser's C library).
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/host-headers")
file(CREATE_LINK /usr/include/nlohmann "${CMAKE_BINARY_DIR}/host-headers/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/host-headers")

# The SSE2 blend loops become WebAssembly SIMD.
add_compile_options(-msimd128 -msse2 -fexceptions)
add_link_options(-fexceptions)
add_compile_definitions(EGGRACE_BUNDLED_FONTS="/fonts")
set(EGGRACE_FONT_LOOKUP_LIBS "")

# The page's program: app/web/ (the browser's shell around the same game), with the packed
# files (assets, fonts, sounds) EGGRACE_WEB_PACK names.
function(eggrace_web_app)
  # The page functions SDL2's sound and input code call (a file: CMake would mangle the $).
  file(WRITE "${CMAKE_BINARY_DIR}/sdl2-js-functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")
  file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
  add_executable(eggrace ${web_sources})
  target_include_directories(eggrace PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(eggrace PRIVATE eggrace_app eggrace_game eggrace_script eggrace_backend_sdl)
  set_target_properties(eggrace PROPERTIES SUFFIX ".js")
  target_link_options(eggrace PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1 -sFULL_ES2=0
    -sMODULARIZE=0 -sEXIT_RUNTIME=0 -sDISABLE_EXCEPTION_CATCHING=0
    -sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8','FS']
    -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl2-js-functions.json"
    -lidbfs.js
    "--preload-file=${EGGRACE_WEB_PACK}@/")
  set_property(TARGET eggrace APPEND PROPERTY LINK_DEPENDS "${EGGRACE_WEB_PACK}/.stamp")
endfunction()
