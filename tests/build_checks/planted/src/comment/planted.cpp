// Reaches the shell with a comment between the include and the path.
#include /* the window */ "shell/main_form.h"

int planted() {
    return form_width();
}
