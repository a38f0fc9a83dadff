// A library that may include link/: every form of reaching link/, its own folder, and headers
// of other libraries that name no subsystem.
#include "clean/clean.h"

#include <link/frames.h>
#include <sys/stat.h>

#include <QString>

#include "../link/frames.h"
#include "./clean.h"
#include "clean.h"
#include "link/frames.h"
