// Reaches the shell through a macro.
#define PLANTED_FORM "shell/main_form.h"
#include PLANTED_FORM

int planted() {
    return form_width();
}
