# Whole builds (scripts/test builds twice from nothing) spend most of their time parsing the same
# Qt, GoogleTest and standard headers in every file. With LANTERA_UNITY each library and program
# compiles as one unit, and each test folder as one unit of its test program, so the headers are
# parsed once per unit instead of once per file. The units follow folders, not counts, so a file
# added to one folder never moves another folder's files into a new unit: two files of one
# folder must not define the same name in their anonymous namespaces; what both need goes into a
# shared header.
option(LANTERA_UNITY "Compile each library, program and test folder as one unit" ON)

function(lantera_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    lantera_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Applied once every target is defined, so targets added later are covered without a word. The
# test programs group their units by folder themselves (UNITY_BUILD_MODE GROUP).
function(lantera_speed_up_all)
  if(NOT LANTERA_UNITY)
    return()
  endif()
  lantera_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON)
      get_target_property(mode ${t} UNITY_BUILD_MODE)
      if(NOT mode STREQUAL "GROUP")
        set_target_properties(${t} PROPERTIES UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 0)
      endif()
      # A test fixture in a file's anonymous namespace stays that file's own inside a unit.
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
