/*
 * Describes the effect to the host and makes its instances. DefineIdentity registers the name and
 * the parameter-update callback, DefineEffect declares one format, two inputs and one output, and
 * both factories turn a failed allocation into a null pointer.
 */
#include "tempix_model.h"

#include <new>

#include "tempix.h"

TempixModel::~TempixModel() = default;

bool TempixModel::DefineIdentity() {
    SetType(0);
    SetName("Tempix");
    SetPluginVersion(1.0f);
    SetVendor("Velmar");
    SetCategory("Velmar");
    SetUpdateParamsCallback(TempixUpdateParams);
    return true;
}

avxInstance_v1* TempixModel::NewInstance() {
    try {
        // A std::bad_alloc from allocating or constructing Tempix gives the host null instead of
        // escaping.
        return new Tempix();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool TempixModel::DefineEffect() {
    AddFormat(0, 8, nullptr, 6);
    // The track below is optional: only the output-phase detection reads it.
    AddInput(0, "Bottom", "bottom", 0, 0);
    AddInput(1, "Input", "input", 0);
    AddOutput(0, "Output", "output", 0);
    return true;
}

void TempixModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }

bool TempixModel::HasUI() { return true; }

avxModel_v1* NewTempixModel(int32_t index) {
    if (index != 0) return nullptr;  // the library holds one model
    return new (std::nothrow) TempixModel();
}
