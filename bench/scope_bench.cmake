# The live plot: one new sample on four traces and a repaint of a full-HD-wide plot, against the
# 2 ms goal; the tab in a window, tick by tick; and the program's CPU while the tab plots four
# channels from the simulator at 10 samples a second, against 3 % of one core.
if(TARGET controller_sim)
  lantera_bench(scope_bench SOURCES scope_bench.cpp gui_bench_main.cpp
    LIBS lantera_scopes lantera_settings_tabs controller_sim)
endif()
