// The Specklo model: what the effect is called, what it takes and gives,
// and the factory of its instances.
#pragma once

#include "avx.h"

class SpeckloModel : public avxModel_v1 {
public:
    ~SpeckloModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
    bool HasUI() override;
};

// What the entry points answer: the library holds one model.
int16_t SpeckloModelCount();
// A new model for index n; null for another index or when memory runs out.
avxModel_v1* NewSpeckloModel(int32_t index);
