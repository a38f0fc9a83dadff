// For the benchmarks: how long the user's input waits for the window. With
// LANTERA_INPUT_PROBE=FILE set, a thread of its own queues a key release into the window system
// every 10 ms, the way a platform's input thread queues the user's keys and clicks, and the
// window times each one when it is delivered; the program never sees them otherwise. Input that
// an event loop holds back (one that runs without user input while it waits for the line) waits
// just as these do.
//
// The file gets a line "SEQ QUEUED" as each is queued and "SEQ QUEUED DELIVERED" as it is
// delivered: CLOCK_MONOTONIC in ms. One still queued when the program ends has no second line,
// and so has one the window system dropped, as it drops the user's keys, because the window
// with the focus was blocked by a modal dialog then.
#pragma once

#include <QObject>
#include <memory>

// Starts the probe when the variable names a file that can be written; otherwise does nothing
// and returns null. The application object must exist; the probe must go before it does.
std::unique_ptr<QObject> start_input_probe();
