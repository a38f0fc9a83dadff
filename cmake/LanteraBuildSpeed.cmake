# Whole builds (scripts/test builds twice from nothing) spend most of their time parsing the same
# Qt, GoogleTest and standard headers in every file. With LANTERA_UNITY every library and program
# compiles as a few large units of LANTERA_UNITY_BATCH files each, so the headers are parsed once
# per unit instead of once per file. Names in a file's anonymous namespace must therefore be
# unique within its library or program; what two files both need goes into a shared header.
option(LANTERA_UNITY "Compile each library and program as a few large units" ON)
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

# Applied once every target is defined, so targets added later are covered without a word.
function(lantera_speed_up_all)
  if(NOT LANTERA_UNITY)
    return()
  endif()
  lantera_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON
                                            UNITY_BUILD_BATCH_SIZE ${LANTERA_UNITY_BATCH})
      # A test fixture in a file's anonymous namespace stays that file's own inside a unit.
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
