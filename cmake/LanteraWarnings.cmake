# Warnings on, and a warning in our code (src/, tests/, tools/, bench/) stops the build, so
# scripts/test fails on a new one. The headers of Qt, GoogleTest, benchmark and the system come in
# as system headers, whose warnings the compiler does not show: only our code is held to it.
# `cmake --compile-no-warning-as-error` lifts it for a build folder while a warning is dealt with.
add_compile_options(-Wall -Wextra)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
