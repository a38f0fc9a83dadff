# Warnings on the planted project (planted_build.cmake). A plain build, of every standard build
# type, shows a warning in our code and goes on, so a user's build never stops on one. Configured
# as scripts/test configures its builds (scripts/build_options), a warning in our code stops the
# build; the same warning in a package's header stops it only when the header is included as
# ours, not as the package's.
#   -DBUILD_OPTIONS=<scripts/build_options>
include(${CMAKE_CURRENT_LIST_DIR}/planted_build.cmake)

set(warning "dangling_else.cpp:3:8: warning: suggest explicit braces")
foreach(type Release Debug RelWithDebInfo MinSizeRel)
  expect_configure("a plain ${type} build of the planted project" "" -DCMAKE_BUILD_TYPE=${type})
  expect_build(planted_warning "${warning};[-Wdangling-else]" SHOWING)
endforeach()

execute_process(COMMAND bash -c "source \"$1\" && printf '%s\\n' \"\${checked_build[@]}\""
                        bash ${BUILD_OPTIONS}
                RESULT_VARIABLE status OUTPUT_VARIABLE checked ERROR_VARIABLE checked)
string(STRIP "${checked}" checked)
string(REPLACE "\n" ";" checked "${checked}")
if(NOT status EQUAL 0 OR NOT checked)
  message(FATAL_ERROR "${BUILD_OPTIONS} names no options of the checked builds: ${checked}")
endif()
expect_configure("the planted project as scripts/test checks it" "" ${checked})
expect_build(planted_quiet "")
expect_build(planted_warning "dangling_else.cpp:3:8: error: suggest explicit braces;\
[-Werror=dangling-else]")
expect_build(planted_loud "include/third_party.h:5:35: error: unused parameter;\
[-Werror=unused-parameter]")

report("A warning stops a plain build, or does not stop a checked one, or a package's does")
