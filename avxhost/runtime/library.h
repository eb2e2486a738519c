// Opening a plug-in library and finding its entry points: the one place where
// loading differs between platforms (library_posix.cpp, win32/library.cpp).
#pragma once

#include <string>

namespace avxhost {

// The opened library, or null with why it could not be opened in `why`.
void* OpenLibrary(const std::string& path, std::string& why);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace avxhost
