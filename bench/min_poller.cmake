# The yardstick of the live-poll script (live_poll.sh): a minimal Qt poller of the live record.
add_executable(min_poller min_poller.cpp)
target_link_libraries(min_poller PRIVATE Qt6::Core)

# Stamps the writes of the program and the poller where they are made (see live_poll.sh).
add_library(write_stamps MODULE write_stamps.cpp)
target_link_libraries(write_stamps PRIVATE ${CMAKE_DL_LIBS})
