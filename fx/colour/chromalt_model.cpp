#include "chromalt_model.h"

#include <new>

#include "chromalt.h"

ChromaltModel::~ChromaltModel() = default;

bool ChromaltModel::DefineIdentity() {
    SetType(0);
    SetName("Chromalt");
    SetPluginVersion(1.0f);
    SetVendor("Velmar");
    SetCategory("Velmar");
    return true;
}

avxInstance_v1* ChromaltModel::NewInstance() {
    try {
        return new Chromalt();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool ChromaltModel::DefineEffect() {
    AddFormat(0, 8, nullptr, 6);
    AddInput(1, "Input", "input", 0);
    // Only key fill reads the background, so a render without one is fine.
    AddInput(0, "Background", "background", 0, 0);
    AddOutput(0, "Output", "output", 0);
    return true;
}

void ChromaltModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }

avxModel_v1* NewChromaltModel(int32_t index) {
    if (index != 0) return nullptr;  // the library holds one model
    return new (std::nothrow) ChromaltModel();
}
