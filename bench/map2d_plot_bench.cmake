# One repaint of the Map 2D plot with full measure tables, against its goal and a 60 Hz frame.
lantera_bench(map2d_plot_bench SOURCES map2d_plot_bench.cpp gui_bench_main.cpp LIBS lantera_maps)
