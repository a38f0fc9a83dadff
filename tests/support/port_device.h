// Which device the program's port n opens in tests: the one LANTERA_COM<n> names.
#pragma once

#include <stdlib.h>

#include <string>

namespace test_support {

inline std::string port_variable(int port) {
    return "LANTERA_COM" + std::to_string(port);
}

// Makes `device` the device of COM<port>, or forgets it again.
inline void publish_port(int port, const std::string& device) {
    ::setenv(port_variable(port).c_str(), device.c_str(), 1);
}
inline void forget_port(int port) {
    ::unsetenv(port_variable(port).c_str());
}

}  // namespace test_support
