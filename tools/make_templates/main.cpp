// Writes the factory templates into the folder given (data/ of the source tree).
#include <cstdio>

#include "make_templates/factory_templates.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (!templates::write_factory_templates(argv[1])) {
        std::fprintf(stderr, "the templates could not be written to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
