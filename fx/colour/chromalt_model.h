// The Chromalt model: what the effect is called, what it takes and gives,
// and the factory of its instances.
#pragma once

#include "avx.h"

class ChromaltModel : public avxModel_v1 {
public:
    ~ChromaltModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
};

// What avxNewModel_v1 returns; null when memory runs out.
avxModel_v1* NewChromaltModel(int32_t index);
