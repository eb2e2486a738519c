// Loading a plug-in library and resolving its entry points.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "effect.h"
#include "library.h"

namespace avxhost {

// stat runs first so that a missing file or a directory gets its own message before the loader is
// tried. Only avxNewModel_v1 is required; if avxNumModels_v1 or avxNewOverlay_v1 is absent, the
// model count keeps its default and the overlay factory stays null.
std::shared_ptr<Plugin> Plugin::Load(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw Error("cannot load plug-in " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw Error("cannot load plug-in " + path + ": not a file");

    std::string why;
    void* handle = OpenLibrary(path, why);
    if (handle == nullptr)
        throw Error("cannot load plug-in " + path + ": not a loadable library (" + why + ")");
    // The handle is stored in the plug-in before the entry points are checked, so when a later
    // throw releases the shared_ptr, the destructor closes the library.
    std::shared_ptr<Plugin> plugin(new Plugin());
    plugin->mPath = path;
    plugin->mHandle = handle;
    plugin->mNewModel = reinterpret_cast<avxNewModelFn>(FindSymbol(handle, "avxNewModel_v1"));
    if (plugin->mNewModel == nullptr)
        throw Error("cannot load plug-in " + path + ": it does not export avxNewModel_v1");
    auto numModels = reinterpret_cast<avxNumModelsFn>(FindSymbol(handle, "avxNumModels_v1"));
    plugin->mNewOverlay = reinterpret_cast<avxNewOverlayFn>(FindSymbol(handle, "avxNewOverlay_v1"));
    if (numModels != nullptr) {
        plugin->mModelCount = numModels();
        // A reported count below 1, for example 0, rejects the plug-in.
        if (plugin->mModelCount < 1)
            throw Error("cannot load plug-in " + path + ": avxNumModels_v1 reports " +
                        std::to_string(plugin->mModelCount) + " models");
    }
    return plugin;
}

// Builds a plug-in from entry points already in the process. It holds no handle, so the destructor
// closes nothing, and `name` serves only as the path and in messages.
std::shared_ptr<Plugin> Plugin::FromEntryPoints(avxNumModelsFn numModels, avxNewModelFn newModel,
                                                avxNewOverlayFn newOverlay,
                                                const std::string& name) {
    if (newModel == nullptr) throw Error(name + ": no avxNewModel_v1 entry point");
    std::shared_ptr<Plugin> plugin(new Plugin());
    plugin->mPath = name;
    plugin->mNewModel = newModel;
    plugin->mNewOverlay = newOverlay;
    if (numModels != nullptr) {
        plugin->mModelCount = numModels();
        if (plugin->mModelCount < 1)
            throw Error(name + ": avxNumModels_v1 reports " + std::to_string(plugin->mModelCount) +
                        " models");
    }
    return plugin;
}

// Only plug-ins opened by Load hold a handle to close.
Plugin::~Plugin() {
    if (mHandle != nullptr) CloseLibrary(mHandle);
}

}  // namespace avxhost
