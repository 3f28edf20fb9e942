# Holds every compile of the project to the floors of cmake/layers.txt. Include it before the
# first target: each C++ compile then runs through cmake/check-includes.sh, which reads the
# headers the compiler resolved (its dependency file) and fails the compile on a header of a
# floor the file may not reach, whatever the spelling of the include. ccache, when installed,
# runs inside it (a cached compile restores its dependency file, so it is checked too).
find_program(EGGRACE_CCACHE ccache)
set(eggrace_outer_launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
if(EGGRACE_CCACHE AND NOT eggrace_outer_launcher)
  set(eggrace_outer_launcher ${EGGRACE_CCACHE})
endif()
set(CMAKE_CXX_COMPILER_LAUNCHER bash ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh
    ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} -- ${eggrace_outer_launcher})
set(EGGRACE_LAYER_FILES ${CMAKE_CURRENT_LIST_DIR}/layers.txt ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh)

# Call after the last target. Every header under the given folders is compiled alone as well
# (build/layer-check/), so that a header is held to its own floor even where only files above
# it include it; those compiles use the include paths of the USING targets and are built before
# the BEFORE targets. A change of the rules or the check compiles every file again (ccache
# answers those).
function(eggrace_check_layers)
  cmake_parse_arguments(arg "" "" "FOLDERS;USING;BEFORE" ${ARGN})
  set(globs)
  foreach(folder ${arg_FOLDERS})
    foreach(ext h hh hpp hxx)
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${globs})
  set(units)
  foreach(h ${headers})
    set(unit ${CMAKE_BINARY_DIR}/layer-check/${h}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${h}\"\n")
    list(APPEND units ${unit})
  endforeach()
  if(units)
    add_library(eggrace_layer_headers OBJECT ${units})
    target_link_libraries(eggrace_layer_headers PRIVATE ${arg_USING})
    foreach(t ${arg_BEFORE})
      add_dependencies(${t} eggrace_layer_headers)
    endforeach()
  endif()

  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    if(sources)
      set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${EGGRACE_LAYER_FILES})
    endif()
  endforeach()
endfunction()
