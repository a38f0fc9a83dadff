// Reaches a file of the project outside src/.
#include "../../tools/stray.h"

int planted() {
    return stray();
}
