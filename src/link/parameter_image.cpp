#include "link/parameter_image.h"

ParameterImage& parameter_image() {
    static ParameterImage image;
    return image;
}
