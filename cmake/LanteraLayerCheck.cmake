# Run by the build (cmake -P) for one subsystem library: fails on an include of a subsystem the
# library does not link, directly or through the libraries it links. The include root is src/
# for every library, so without this check an include that climbs a floor would compile, and it
# compiles in each of these forms, so each is checked:
#   "shell/main_form.h"      quoted, from the include root;
#   <shell/main_form.h>      in angle brackets, from the include root (other angle-bracket
#                            includes, <QString> or <sys/stat.h>, name no subsystem and pass);
#   "../shell/main_form.h"   relative to the including file (and "link/../shell/..."), resolved
#                            first; a path that leaves src/ is refused as well.
#   -DFOLDER=<src/name> -DALLOWED=<name,name,...> -DSTAMP=<file>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
cmake_path(GET FOLDER PARENT_PATH root)
# The subsystems are the folders beside this one.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
set(subsystems)
foreach(e ${entries})
  if(IS_DIRECTORY ${root}/${e})
    list(APPEND subsystems ${e})
  endif()
endforeach()

file(GLOB files ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(faults)
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*[\">]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">].*" "\\1" open "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">].*" "\\2" path "${line}")
    # The path from src/: a leading "./" or "../" starts at the including file's folder.
    if(path MATCHES "^\\.\\.?/")
      file(RELATIVE_PATH path ${root} ${FOLDER}/${path})
    endif()
    cmake_path(NORMAL_PATH path)
    set(sub)
    if(path MATCHES "^\\.\\./")
      set(sub "..")  # outside src/: never allowed
    elseif(path MATCHES "^([A-Za-z0-9_]+)/")
      set(sub ${CMAKE_MATCH_1})
      if(open STREQUAL "<" AND NOT sub IN_LIST subsystems)
        set(sub)
      endif()
    endif()
    if(sub AND NOT sub IN_LIST ALLOWED)
      file(RELATIVE_PATH rel ${root}/.. ${f})
      list(APPEND faults "${rel}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN ALLOWED ", " allowed_text)
  message(FATAL_ERROR "An include reaches a subsystem this library does not link "
    "(it may include: ${allowed_text}):\n  ${text}")
endif()
file(TOUCH ${STAMP})
