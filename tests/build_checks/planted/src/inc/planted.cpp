// Reaches the shell from a file of its own folder that is neither a header nor a source.
#include "inc/planted.inc"

int planted() {
    return form_width();
}
