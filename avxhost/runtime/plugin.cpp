// Loading a plug-in library and resolving its entry points.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "effect.h"

namespace avxhost {

std::shared_ptr<Plugin> Plugin::Load(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw Error("cannot load plug-in " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw Error("cannot load plug-in " + path + ": not a file");

    // Local binding: every plug-in exports the same entry point names.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw Error("cannot load plug-in " + path + ": not a loadable library (" +
                    (why ? why : "unknown reason") + ")");
    }
    std::shared_ptr<Plugin> plugin(new Plugin());
    plugin->mPath = path;
    plugin->mHandle = handle;
    plugin->mNewModel = reinterpret_cast<avxNewModelFn>(dlsym(handle, "avxNewModel_v1"));
    if (plugin->mNewModel == nullptr)
        throw Error("cannot load plug-in " + path + ": it does not export avxNewModel_v1");
    auto numModels = reinterpret_cast<avxNumModelsFn>(dlsym(handle, "avxNumModels_v1"));
    plugin->mNewOverlay = reinterpret_cast<avxNewOverlayFn>(dlsym(handle, "avxNewOverlay_v1"));
    if (numModels != nullptr) {
        plugin->mModelCount = numModels();
        if (plugin->mModelCount < 1)
            throw Error("cannot load plug-in " + path + ": avxNumModels_v1 reports " +
                        std::to_string(plugin->mModelCount) + " models");
    }
    return plugin;
}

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

Plugin::~Plugin() {
    if (mHandle != nullptr) dlclose(mHandle);
}

}  // namespace avxhost
