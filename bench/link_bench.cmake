# Controller link against the simulator: time on the line compared with what the baud rate and
# the protocol's pauses allow.
if(TARGET controller_sim)
  lantera_bench(link_bench SOURCES link_bench.cpp LIBS lantera_link controller_sim)
endif()
