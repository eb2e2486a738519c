// The two models of the library: Steadon (flicker) and Quiverel (twitter).
// They differ only in their name and the instance they make.
#pragma once

#include "avx.h"

class SteadonModel : public avxModel_v1 {
public:
    ~SteadonModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
    bool HasUI() override;
};

class QuiverelModel : public avxModel_v1 {
public:
    ~QuiverelModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
    bool HasUI() override;
};

// What the entry points answer: two models; index 1 is Steadon, any other
// index Quiverel; null when memory runs out.
int16_t FlickerModelCount();
avxModel_v1* NewFlickerModel(int32_t index);
