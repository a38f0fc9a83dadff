// A library that may include only link/ reaching the shell from the include root.
#pragma once

#include "shell/main_form.h"
