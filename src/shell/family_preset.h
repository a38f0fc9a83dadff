// The controller family the command line asks for before a controller answers.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>

// arguments: the program's path first. With no arguments after it: family Pikar. Otherwise every
// argument, the path included, is lower-cased and compared as a whole with "pikar" and "duro";
// the last that matches wins; none matching gives no preset.
std::optional<std::uint8_t> controller_family_preset(const QStringList& arguments);
