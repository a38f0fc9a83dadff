# What the build-check tests share (they include it and run with cmake -P): a copy of the planted
# project in WORK/project, with outside/ beside it as WORK/outside, built with the project's own
# build rules, and the verdicts. A planted *.in file is written out without its .in, @ROOT@ and
# @OUTSIDE@ replaced by the copies' absolute paths.
#   -DPLANTS=<tests/build_checks> -DMODULES=<cmake/> -DWORK=<folder> -DSTAMP=<file>
#   -DCOMPILER=<c++> -DLAUNCHER=<compiler launcher or empty> -DQt6_DIR=<folder>
cmake_minimum_required(VERSION 3.25)
set(ROOT ${WORK}/project)
set(OUTSIDE ${WORK}/outside)
set(failures)

file(REMOVE_RECURSE ${WORK})
file(COPY ${PLANTS}/planted/ DESTINATION ${ROOT})
file(COPY ${PLANTS}/outside/ DESTINATION ${OUTSIDE})
file(GLOB_RECURSE templates ${ROOT}/*.in)
foreach(template ${templates})
  string(REGEX REPLACE "\\.in$" "" written ${template})
  configure_file(${template} ${written} @ONLY)
  file(REMOVE ${template})
endforeach()

# Runs a step; `expected` lists texts its failure must show, or is empty when it must succeed.
# With SHOWING, it must succeed and its output show each text of `expected`.
function(expect what expected)
  cmake_parse_arguments(PARSE_ARGV 2 E "SHOWING" "" "")
  execute_process(COMMAND ${E_UNPARSED_ARGUMENTS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  # CMake wraps the lines of its messages where it likes.
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  set(missing)
  foreach(text IN LISTS expected)
    string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
    string(FIND "${flat}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND missing "\"${text}\"")
    endif()
  endforeach()
  list(JOIN missing "\n  " missing)
  if(E_SHOWING OR NOT expected)
    if(NOT status EQUAL 0)
      list(APPEND failures "${what} failed:\n${out}")
    elseif(missing)
      list(APPEND failures "${what} did not show\n  ${missing}\n${out}")
    endif()
  elseif(status EQUAL 0 OR missing)
    list(APPEND failures "${what} did not fail with\n  ${missing}\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Configures the copy with the given -D options.
function(expect_configure what expected)
  expect("configuring ${what}" "${expected}" ${CMAKE_COMMAND} -S ${ROOT} -B ${WORK}/build -G Ninja
    -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DQt6_DIR=${Qt6_DIR}
    -DMODULES=${MODULES} -DOUTSIDE=${OUTSIDE} ${ARGN})
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Builds a target; one that fails goes on with what does not need the failed step, so building
# all shows every fault. With SHOWING, the build must succeed and show the expected texts.
function(expect_build target expected)
  expect("building ${target}" "${expected}" ${ARGN} ${CMAKE_COMMAND} --build ${WORK}/build -j 2
    --target ${target} -- -k 0)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Fails the test with every verdict that went wrong, or marks it passed.
function(report what)
  if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${what}:\n${text}")
  endif()
  file(TOUCH ${STAMP})
endfunction()
