# Warnings on, for our code (src/, tests/, tools/, bench/). The headers of Qt, GoogleTest,
# benchmark and the system come in as system headers, whose warnings the compiler does not show:
# only our code is held to them.
#
# A warning stops the build only where CMAKE_COMPILE_WARNING_AS_ERROR is on: scripts/test (and so
# CI) turns it on through scripts/build_options, so a new warning in our code fails there. A plain
# `cmake -S . -B <folder>` leaves it off, so a user's or an IDE's build, of any build type and with
# a compiler newer than ours, shows a warning and goes on. `cmake --compile-no-warning-as-error`
# lifts it for one build while a warning is dealt with.
add_compile_options(-Wall -Wextra)
