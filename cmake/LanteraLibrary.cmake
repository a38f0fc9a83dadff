# One static library per subsystem folder, built from every source in it. The include root is
# src/, so code includes "link/frames.h", "link/com_port.h" and so on.
#
# The layers are kept by the build: each library records the subsystem folders it may include
# (its own and those of every library it links, through them too), and building it first checks
# its sources against that list (LanteraLayerCheck.cmake).
function(lantera_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    # Only the subsystem libraries hold QObject classes.
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  lantera_layer(${name} ${folder} ${L_LIBS})
  if(sources)
    lantera_check_layer(${name})
  endif()
endfunction()

# Records the folders a library may include: its own and those of the libraries it links.
function(lantera_layer name folder)
  set(allowed ${folder})
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      get_target_property(below ${lib} LANTERA_FOLDERS)
      if(below)
        list(APPEND allowed ${below})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${name} PROPERTIES LANTERA_FOLDERS "${allowed}")
endfunction()

# Building the library first checks the includes of its folder.
function(lantera_check_layer name)
  get_target_property(allowed ${name} LANTERA_FOLDERS)
  get_target_property(sources ${name} SOURCES)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_layer.stamp)
  list(JOIN allowed "," allowed_arg)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} "-DALLOWED=${allowed_arg}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/LanteraLayerCheck.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/LanteraLayerCheck.cmake
    COMMENT "Checking the includes of ${name} against its layer"
    VERBATIM)
  add_custom_target(${name}_layer DEPENDS ${stamp})
  add_dependencies(${name} ${name}_layer)
endfunction()

# A library that must build without Qt: once the whole project is configured (so that libraries
# linked to it later count too), fails when anything it links, directly or through the
# libraries it links, is a Qt module.
function(lantera_without_qt name)
  # A deferred call's arguments are read when it runs, so the name goes in as a literal.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL lantera_check_without_qt [[${name}]])")
endfunction()

function(lantera_check_without_qt name)
  set(seen)
  set(pending ${name})
  set(path_${name} ${name})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt[0-9]*::" OR current MATCHES "(^|/)libQt[0-9]")
      message(FATAL_ERROR "${name} must build without Qt, but links ${current}:\n"
        "  ${path_${current}}")
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(linked)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND linked ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND linked ${interface})
    endif()
    foreach(lib ${linked})
      # A static library's private links show as $<LINK_ONLY:lib>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT lib IN_LIST seen)
        if(NOT DEFINED path_${lib})
          set(path_${lib} "${path_${current}} -> ${lib}")
        endif()
        list(APPEND pending ${lib})
      endif()
    endforeach()
  endwhile()
endfunction()
