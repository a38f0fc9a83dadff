// A library that may include only link/ reaching the shell in angle brackets.
#pragma once

#include <shell/main_form.h>
