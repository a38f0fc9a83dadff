# One frame of the 3D view at 1920 x 1080, painted alone and after a turn of the view.
lantera_bench(plot3d_bench SOURCES plot3d_bench.cpp gui_bench_main.cpp LIBS lantera_maps)
