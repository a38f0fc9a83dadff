# The layout pass: evaluation and application over every placed control, against a 16.7 ms frame.
lantera_bench(layout_bench SOURCES layout_bench.cpp gui_bench_main.cpp LIBS lantera_shell)
