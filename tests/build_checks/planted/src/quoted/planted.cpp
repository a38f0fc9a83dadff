// Reaches the shell from the include root.
#include "shell/main_form.h"

int planted() {
    return form_width();
}
