# Warnings as errors on the planted project (planted_build.cmake): a warning in our code stops
# the build; the same warning in a package's header stops it only when the header is included as
# ours, not as the package's.
include(${CMAKE_CURRENT_LIST_DIR}/planted_build.cmake)

expect_configure("the planted project" "")
expect_build(planted_quiet "")
expect_build(planted_warning "dangling_else.cpp:3:8: error: suggest explicit braces;\
[-Werror=dangling-else]")
expect_build(planted_loud "include/third_party.h:5:35: error: unused parameter;\
[-Werror=unused-parameter]")

report("Warnings do not stop the build, or a package's do")
