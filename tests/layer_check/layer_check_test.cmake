# Run by the build (cmake -P): the layer check on planted sources. It must refuse a library's
# include of a subsystem it does not link in every form the compiler accepts, and let through
# every form of an include the library may make.
#   -DCHECK=<LanteraLayerCheck.cmake> -DROOT=<planted src/> -DWORK=<folder> -DSTAMP=<file>
cmake_minimum_required(VERSION 3.25)
set(failures)

# Runs the check on one planted folder; `expected` is the fault line it must report, or empty
# when the folder must pass.
function(expect folder allowed expected)
  file(REMOVE ${WORK}/${folder}.stamp)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${ROOT}/${folder} -DALLOWED=${allowed}
            -DSTAMP=${WORK}/${folder}.stamp -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected)
    string(FIND "${out}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/${folder}.stamp)
      list(APPEND failures "${folder}: the check let \"${expected}\" through:\n${out}")
    endif()
  elseif(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/${folder}.stamp)
    list(APPEND failures "${folder}: the check refused an allowed include:\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect(quoted "quoted,link" "src/quoted/planted.h: #include \"shell/main_form.h\"")
expect(angle "angle,link" "src/angle/planted.h: #include <shell/main_form.h>")
expect(climb "climb,link" "src/climb/planted.cpp: #include \"../shell/main_form.h\"")
expect(outside "outside,link,shell" "src/outside/planted.cpp: #include \"../../elsewhere.h\"")
expect(clean "clean,link" "")
expect(angle "angle,link,shell" "")
expect(climb "climb,link,shell" "")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layer check does not keep the layers:\n${text}")
endif()
file(TOUCH ${STAMP})
