// The factory settings of each controller family: the parameter image a blank controller gets
// and the one "restore the factory settings" writes back.
#pragma once

#include <filesystem>

#include "link/parameter_file.h"
#include "link/parameter_image.h"

namespace templates {

enum class family_t { duro, pikar };

ParameterImage factory_image(family_t family);
image_bytes_t factory_template_bytes(family_t family);
// The template's file name in the program folder.
const char* template_file_name(family_t family);

// Writes both templates into dir; false when a file could not be written.
bool write_factory_templates(const std::filesystem::path& dir);

}  // namespace templates
