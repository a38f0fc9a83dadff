# The mapping fit, the measure tables at their largest settings and the 3D view's finest mesh,
# each against the tick or frame it must fit in.
lantera_bench(maps_bench SOURCES maps_bench.cpp LIBS lantera_maps)
