// The one exception type of the host side: a message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace avxhost {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace avxhost
