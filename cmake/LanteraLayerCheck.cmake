# Run by the build (cmake -P) right after the compiler made an object of a subsystem library, on
# the headers the compiler read for it: the object's dependency file, which ninja takes in and
# deletes once the compile command ends. The include root is src/ for every library, so without
# this check an include that climbs a floor would compile. It reads what was compiled, not the
# include lines, so no spelling gets past it (a macro, a comment inside the line, an absolute or
# relative path, a file of any extension). Each file, its links resolved, must be one of:
#   - under src/<folder>/ of a folder the library may include (its own and those of the
#     libraries it links, through them too), or generated for such a folder (<build>/src/...);
#   - another file the build generates (a unity source);
#   - under an include directory from outside the project: the compiler's, Qt's, a package's.
# Anything else fails the build: another folder of src/, a file of the project outside src/
# (tests/, tools/), a file outside the project that no include directory holds. On a fault the
# object is removed, so the next build compiles and checks it again.
#   -DDEPFILE=<file> -DOBJECT=<file> -DLIBRARY=<name> -DALLOWED=<folder,folder,...>
#   -DSOURCE=<project folder> -DBINARY=<build folder>
#   -DINCLUDES=<file: the library's include directories, ;-separated>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")

if(NOT EXISTS ${INCLUDES})
  file(REMOVE ${OBJECT})
  message(FATAL_ERROR "${OBJECT}: ${LIBRARY} has no layer; give it one with lantera_check_layer")
endif()

# True when `path` lies in `folder` (both resolved).
function(inside path folder out)
  cmake_path(IS_PREFIX folder "${path}" NORMALIZE is)
  set(${out} ${is} PARENT_SCOPE)
endfunction()

file(REAL_PATH ${SOURCE} source)
file(REAL_PATH ${BINARY} binary)
file(READ ${INCLUDES} dirs)
string(STRIP "${dirs}" dirs)
set(outside_dirs)
foreach(dir IN LISTS dirs)
  if(dir AND EXISTS ${dir})
    file(REAL_PATH ${dir} dir)
    inside(${dir} ${source} in_source)
    inside(${dir} ${binary} in_binary)
    if(NOT in_source AND NOT in_binary)
      list(APPEND outside_dirs ${dir})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES outside_dirs)

# The dependency file is one make rule, "<object>: <file> <file> \", with spaces in names
# escaped; ninja runs the compile in the build folder, which relative names start from.
file(READ ${DEPFILE} text)
string(REPLACE "\\\n" " " text "${text}")
string(REGEX REPLACE "\n.*" "" text "${text}")
string(FIND "${text}" ": " at)
math(EXPR at "${at} + 2")
string(SUBSTRING "${text}" ${at} -1 text)
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\\ " "<space>" text "${text}")
string(REGEX MATCHALL "[^ ]+" files "${text}")

set(faults)
foreach(file IN LISTS files)
  string(REPLACE "<space>" " " file "${file}")
  string(REPLACE "<semicolon>" ";" file "${file}")
  string(REPLACE "\\#" "#" file "${file}")
  string(REPLACE "$$" "$" file "${file}")
  file(REAL_PATH "${file}" file BASE_DIRECTORY ${BINARY})
  inside("${file}" ${source}/src in_src)
  inside("${file}" ${binary} in_binary)
  if(in_src)
    file(RELATIVE_PATH rel ${source}/src "${file}")
    set(shown "src/${rel}")
  elseif(in_binary)
    file(RELATIVE_PATH rel ${binary} "${file}")
    if(NOT rel MATCHES "^src/")
      continue()  # generated for the whole build
    endif()
    set(shown "${rel} (generated)")
    string(REGEX REPLACE "^src/" "" rel "${rel}")
  else()
    inside("${file}" ${source} in_project)
    if(in_project)
      file(RELATIVE_PATH rel ${source} "${file}")
      list(APPEND faults "${rel} (outside src/)")
    else()
      set(held FALSE)
      foreach(dir IN LISTS outside_dirs)
        inside("${file}" ${dir} held)
        if(held)
          break()
        endif()
      endforeach()
      if(NOT held)
        list(APPEND faults "${file} (outside the project and its include directories)")
      endif()
    endif()
    continue()
  endif()
  set(folder)
  if(rel MATCHES "^([^/]+)/")
    set(folder ${CMAKE_MATCH_1})
  endif()
  if(NOT folder IN_LIST ALLOWED)
    list(APPEND faults "${shown}")
  endif()
endforeach()

if(faults)
  file(REMOVE ${OBJECT})
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  list(JOIN ALLOWED ", " allowed_text)
  message(FATAL_ERROR "${OBJECT} of ${LIBRARY} reads a file its layer does not reach "
    "(it may include the folders ${allowed_text} of src/):\n  ${text}")
endif()
