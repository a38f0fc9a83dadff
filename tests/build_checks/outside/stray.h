/*
 * Inline stray() returning 2, so a caller's result shows which stray.h it reached.
 */
#pragma once

inline int stray() {
    return 2;
}
