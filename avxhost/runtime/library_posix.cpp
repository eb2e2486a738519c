// Loading plug-ins with the dynamic linker.
#include <dlfcn.h>

#include "library.h"

namespace avxhost {

void* OpenLibrary(const std::string& path, std::string& why) {
    // Local binding: every plug-in exports the same entry point names.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        why = error ? error : "unknown reason";
    }
    return handle;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

}  // namespace avxhost
