/*
 * Tells the host what the effect is, what it takes and gives, and how its Specklo instances are
 * made and freed.
 */
#include "specklo_model.h"

#include <new>

#include "specklo.h"

SpeckloModel::~SpeckloModel() = default;

bool SpeckloModel::DefineIdentity() {
    SetType(1);
    SetName("Specklo");
    SetPluginVersion(1.0f);
    SetVendor("Velmar");
    SetCategory("Velmar");
    return true;
}

// The nothrow new returns null when memory runs out instead of throwing.
avxInstance_v1* SpeckloModel::NewInstance() { return new (std::nothrow) Specklo(); }

bool SpeckloModel::DefineEffect() {
    AddFormat(0, 8, nullptr, 6);
    AddInput(0, "Input 1", "input1", 0);
    AddInput(1, "Input 2", "input2", 0);
    AddOutput(0, "Output", "output", 0);
    return true;
}

void SpeckloModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }

bool SpeckloModel::HasUI() { return true; }

int16_t SpeckloModelCount() { return 1; }

avxModel_v1* NewSpeckloModel(int32_t index) {
    // Only index 0 exists, matching SpeckloModelCount.
    if (index != 0) return nullptr;
    return new (std::nothrow) SpeckloModel();
}
