// A library that may include only link/ climbing to the shell from its own folder.
#include "../shell/main_form.h"
