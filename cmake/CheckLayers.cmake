# Fails the build when a file of platform/ includes a header of a layer above its own.
# The direction: engine (with prefs, locale, services) <- render, ui, audio <- script,
# backends <- game <- app. Run as `cmake -DSOURCE_DIR=... -P CheckLayers.cmake`.

# Folders (or single headers) each folder of platform/ may include besides itself; a backend
# is reached only through its interface, engine/Backend.h.
set(allowed_core)
set(allowed_engine   core prefs locale services)
set(allowed_prefs    core engine)
set(allowed_locale   core engine)
set(allowed_services core engine)
set(allowed_render   core engine)
set(allowed_ui       core engine render)
set(allowed_audio    core engine)
set(allowed_script   core engine render ui audio)
set(allowed_backend  core engine render)
# A folder without a rule of its own sits beside render, ui and audio.
set(allowed_default  core engine prefs locale services render ui audio)

# Exceptions, each one file and the headers it still needs, with the reason:
set(exception_files
  # The animator's colour and alpha tracks also drive ui Images and TextLabels.
  "platform/render/Animator.cpp")
set(exception_platform/render/Animator.cpp ui/Image.h ui/TextLabel.h)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
set(bad "")
foreach(f ${files})
  string(REGEX MATCH "^platform/([a-z_]+)/" _ "${f}")
  set(layer ${CMAKE_MATCH_1})
  if(NOT DEFINED allowed_${layer})
    set(allowed_${layer} ${allowed_default})
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^#include \"platform/")
  foreach(line ${lines})
    string(REGEX MATCH "#include \"platform/(([a-z_]+)/[^\"]*)\"" _ "${line}")
    set(header ${CMAKE_MATCH_1})
    set(target ${CMAKE_MATCH_2})
    if(target STREQUAL layer)
      continue()
    endif()
    list(FIND allowed_${layer} ${target} ok)
    list(FIND allowed_${layer} ${header} okHeader)
    if(ok GREATER -1 OR okHeader GREATER -1)
      continue()
    endif()
    list(FIND exception_files ${f} ex)
    if(ex GREATER -1)
      list(FIND exception_${f} ${header} exok)
      if(exok GREATER -1)
        continue()
      endif()
    endif()
    string(APPEND bad "\n  ${f}: platform/${header} (${layer} may include only: ${allowed_${layer}})")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "platform/ includes against the layer direction:${bad}")
endif()
