# The whole-image read and write against the simulator, each against the line's limit.
if(TARGET controller_sim)
  lantera_bench(image_bench SOURCES image_bench.cpp LIBS lantera_link controller_sim)
endif()
