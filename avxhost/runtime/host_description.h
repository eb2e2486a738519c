// The process-wide host description that avxGlobal answers with.
#pragma once

#include <array>
#include <string>

namespace avxhost {
void SetGlobalHostDescription(const std::array<std::string, 4>& description);
std::array<std::string, 4> GlobalHostDescription();
}
