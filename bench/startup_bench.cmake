# The program's start to its first painted window against the smallest Qt window, goal 3 x.
add_executable(hello_window hello_window.cpp)
target_link_libraries(hello_window PRIVATE Qt6::Widgets)
if(TARGET lantera)
  lantera_bench(startup_bench SOURCES startup_bench.cpp)
  add_dependencies(startup_bench lantera hello_window)
  target_compile_definitions(startup_bench PRIVATE LANTERA_PROGRAM="$<TARGET_FILE:lantera>"
                             LANTERA_HELLO="$<TARGET_FILE:hello_window>")
endif()
