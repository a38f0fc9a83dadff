// A package's header with a warning of -Wall -Wextra (an unused parameter): included as a system
// header it must not stop the build, included as ours it must.
#pragma once

inline int third_party_answer(int unused) {
    return 42;
}
