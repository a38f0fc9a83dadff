#pragma once

#include <QString>

#include "platform/format_float.h"

namespace test_support {

// A number written with '.' as the user's locale writes it.
inline QString locale_number(QString text) {
    return text.replace('.', decimal_separator());
}

}  // namespace test_support
