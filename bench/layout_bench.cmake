# The layout pass of the program's main window with every registered control, against a 16.7 ms
# frame and its 1 ms goal.
lantera_bench(layout_bench SOURCES layout_bench.cpp gui_bench_main.cpp LIBS lantera_program)
target_compile_definitions(layout_bench PRIVATE LANTERA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
