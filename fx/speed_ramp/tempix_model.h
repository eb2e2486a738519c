// The Tempix model: what the effect is called, what it takes and gives, and
// the factory of its instances.
#pragma once

#include "avx.h"

class TempixModel : public avxModel_v1 {
public:
    ~TempixModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
    bool HasUI() override;
};

// What avxNewModel_v1 returns; null when memory runs out.
avxModel_v1* NewTempixModel(int32_t index);

// The host's update callback, registered by DefineIdentity.
bool TempixUpdateParams(avxInstance_v1* instance);
