# One static library per subsystem folder, built from every source in it. The include root is
# src/, so code includes "link/frames.h", "link/com_port.h" and so on.
#
# The layers are kept by the build: each library records the subsystem folders it may include
# (its own and those of every library it links, through them too), and each object of it, once
# compiled, is checked against that list on the headers the compiler read (LanteraLayerCheck.cmake).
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
    # The check rides on the compile command of the folder (see lantera_check_layer).
    set(CMAKE_CXX_DEPENDS_EXTRA_COMMANDS "${CMAKE_CXX_DEPENDS_EXTRA_COMMANDS}" PARENT_SCOPE)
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

# Checks each object of the given libraries, all of one folder and so of one layer, right after
# it is compiled, on the headers the compiler read for it. The compiler lists them in the
# object's dependency file, which ninja reads and deletes when the compile command ends, so the
# check is a second step of that command: CMake appends CMAKE_CXX_DEPENDS_EXTRA_COMMANDS to the
# compile rules of a folder (it is there for compilers that list dependencies in a step of their
# own; tests/build_checks shows it still does). The step names the folders allowed and the
# check's version, so a change of either compiles and checks the objects again. Call it from the
# libraries' folder (lantera_library passes it on).
set(LANTERA_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/LanteraLayerCheck.cmake)
function(lantera_check_layer)
  set(check ${LANTERA_LAYER_CHECK})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${check})
  file(MD5 ${check} version)
  foreach(name ${ARGN})
    # Headers outside the project are allowed only under the include directories, all known
    # once every target is.
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_include_dirs.txt
      CONTENT "$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>;${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}")
    get_target_property(allowed ${name} LANTERA_FOLDERS)
    list(JOIN allowed "," allowed)
    string(CONCAT command "\"${CMAKE_COMMAND}\" -DDEPFILE=<DEP_FILE> -DOBJECT=<OBJECT>"
      " -DLIBRARY=<TARGET_NAME> -DALLOWED=${allowed}"
      " \"-DSOURCE=${PROJECT_SOURCE_DIR}\" \"-DBINARY=${PROJECT_BINARY_DIR}\""
      " \"-DINCLUDES=${CMAKE_CURRENT_BINARY_DIR}/<TARGET_NAME>_include_dirs.txt\""
      " -DVERSION=${version} -P \"${check}\"")
    if(CMAKE_CXX_DEPENDS_EXTRA_COMMANDS AND NOT CMAKE_CXX_DEPENDS_EXTRA_COMMANDS STREQUAL command)
      message(FATAL_ERROR "${name} is of another layer than the libraries beside it")
    endif()
    set(CMAKE_CXX_DEPENDS_EXTRA_COMMANDS "${command}")
  endforeach()
  set(CMAKE_CXX_DEPENDS_EXTRA_COMMANDS "${command}" PARENT_SCOPE)
endfunction()

# A library that must build without Qt: once the whole project is configured (so that libraries
# linked to it later count too), fails when anything it links, directly or through the
# libraries it links, is Qt, however it is named: a target (Qt6::Core, Qt::Core), a plain
# library name (Qt6Core, -lQt6Core), a file (.../libQt6Core.so), or an imported target whose
# file is one.
function(lantera_without_qt name)
  # A deferred call's arguments are read when it runs, so the name goes in as a literal.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL lantera_check_without_qt [[${name}]])")
endfunction()

function(lantera_check_without_qt name)
  # A Qt module's name, alone, after a path's folder, "-l" or a generator expression's colon.
  set(qt "(^|[/:<>]|-l)(lib)?Qt[0-9]*(::)?[A-Z]")
  set(seen)
  set(pending ${name})
  set(path_${name} ${name})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set(named ${current})
    set(linked)
    if(TARGET ${current})
      get_target_property(type ${current} TYPE)
      get_target_property(imported ${current} IMPORTED)
      set(links INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND links LINK_LIBRARIES LINK_OPTIONS)
        if(imported)
          lantera_target_values(${current} configs IMPORTED_CONFIGURATIONS)
          list(TRANSFORM configs TOUPPER)
          list(TRANSFORM configs PREPEND IMPORTED_LOCATION_)
          lantera_target_values(${current} files IMPORTED_LOCATION ${configs})
          list(APPEND named ${files})
        endif()
      endif()
      lantera_target_values(${current} linked ${links})
    endif()
    foreach(item ${named})
      if(item MATCHES "${qt}")
        message(FATAL_ERROR "${name} must build without Qt, but links ${item}:\n"
          "  ${path_${current}}")
      endif()
    endforeach()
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

# The values of the given properties of a target that it has.
function(lantera_target_values target out)
  set(values)
  foreach(property ${ARGN})
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND values ${value})
    endif()
  endforeach()
  set(${out} ${values} PARENT_SCOPE)
endfunction()
