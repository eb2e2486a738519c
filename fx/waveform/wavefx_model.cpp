// The Gratix model: what the effect is called, what it takes and gives.
#include <new>

#include "wavefx.h"

WaveFXModel::~WaveFXModel() = default;

bool WaveFXModel::DefineIdentity() {
    SetType(0);
    SetName("Gratix");
    SetPluginVersion(1.0f);
    SetVendor("Velmar");
    SetCategory("Velmar");
    return true;
}

// With nothrow, a failed allocation returns null to the host instead of throwing.
avxInstance_v1* WaveFXModel::NewInstance() { return new (std::nothrow) WaveFX(mKind); }

bool WaveFXModel::DefineEffect() {
    AddFormat(0, 8, nullptr, 6);
    AddInput(0, "Input", "input", 0);
    AddOutput(0, "Output", "output", 0);
    return true;
}

// Deletes the instance that NewInstance created.
void WaveFXModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }

bool WaveFXModel::HasUI() { return false; }

// The index is ignored: every model is built with kind 0.
avxModel_v1* NewWaveFXModel(int32_t) { return new (std::nothrow) WaveFXModel(0); }
