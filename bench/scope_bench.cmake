# The live plot: one new sample on four traces and a repaint of a full-HD-wide plot, against the
# 2 ms goal.
lantera_bench(scope_bench SOURCES scope_bench.cpp LIBS lantera_scopes)
