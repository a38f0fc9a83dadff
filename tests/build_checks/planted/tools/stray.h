/*
 * Inline stray() returning 1, reached by src/outside/planted.cpp through "../../tools/stray.h".
 */
#pragma once

inline int stray() {
    return 1;
}
