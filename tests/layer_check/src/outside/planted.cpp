// A library reaching past the top of the source tree.
#include "../../elsewhere.h"
