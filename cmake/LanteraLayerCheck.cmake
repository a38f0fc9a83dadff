# Run by the build (cmake -P) for one subsystem library: fails on an include of a subsystem the
# library does not link, directly or through the libraries it links. The include root is src/
# for every library, so without this check an include that climbs a floor would compile.
#   -DFOLDER=<src/name> -DALLOWED=<name,name,...> -DSTAMP=<file>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB files ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(faults)
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" sub "${line}")
    if(NOT sub IN_LIST ALLOWED)
      file(RELATIVE_PATH rel ${FOLDER}/../.. ${f})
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
