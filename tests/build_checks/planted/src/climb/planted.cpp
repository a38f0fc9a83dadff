// Climbs to the shell from its own folder.
#include "../shell/main_form.h"

int planted() {
    return form_width();
}
