# Whole builds (scripts/test builds twice from nothing) spend most of their time parsing the same
# Qt and standard headers in every file and linking. Applied to every target of the project once
# all are defined:
#   LANTERA_UNITY  each static library compiles as a few large units, so the headers are parsed
#                  once per unit instead of once per file. Names in a file's anonymous namespace
#                  must therefore be unique within its library.
#   LANTERA_PCH    the headers most files include are precompiled once and reused.
option(LANTERA_UNITY "Compile each library as a few large units" ON)
option(LANTERA_PCH "Precompile the common Qt and standard headers" OFF)
set(LANTERA_UNITY_BATCH 8 CACHE STRING "Source files per unit of a unity build")

function(lantera_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    lantera_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(lantera_speed_up_all)
  lantera_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if((LANTERA_UNITY AND type STREQUAL "STATIC_LIBRARY") OR (LANTERA_UNITY_TESTS AND type STREQUAL "EXECUTABLE"))
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE
                                                               ${LANTERA_UNITY_BATCH})
      # A test fixture in a file's anonymous namespace is that file's own, also inside a unit.
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
