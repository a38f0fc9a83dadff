# The yardstick of the live-poll script (live_poll.sh): a minimal Qt poller of the live record.
add_executable(min_poller min_poller.cpp)
target_link_libraries(min_poller PRIVATE Qt6::Core)
