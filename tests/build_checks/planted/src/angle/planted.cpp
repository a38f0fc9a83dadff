// Reaches the shell in angle brackets.
#include <shell/main_form.h>

int planted() {
    return form_width();
}
