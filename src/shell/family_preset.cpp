/*
 * Picks a controller family type by scanning the command-line arguments; a later match overwrites
 * an earlier one.
 */
#include "shell/family_preset.h"

#include "link/controller_link.h"

std::optional<std::uint8_t> controller_family_preset(const QStringList& arguments) {
    // For example, {prog, DURO, pikar} yields pikar_default_type, and {prog, x} yields no preset.
    if (arguments.size() <= 1) return pikar_default_type;
    std::optional<std::uint8_t> preset;
    for (const QString& argument : arguments) {
        const QString word = argument.toLower();
        if (word == QLatin1String("pikar"))
            preset = pikar_default_type;
        else if (word == QLatin1String("duro"))
            preset = duro_default_type;
    }
    return preset;
}
