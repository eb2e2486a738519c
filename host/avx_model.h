// The effect's description: what it is called, what it takes and gives, and
// the factory of its instances. The host makes one model per model index.
#pragma once

#include "avx_instance.h"
#include "avx_types.h"

struct avxHostModel;  // the host's record behind each model

// Called by the host after a user edit; true when the effect changed a stored parameter.
typedef bool (*avxUpdateParamsCallback)(avxInstance_v1* instance);

class AVX_API avxModel_v1 {
public:
    avxModel_v1();
    // Virtual operations, in the host's slot order.
    virtual ~avxModel_v1();
    virtual bool DefineIdentity();
    virtual avxInstance_v1* NewInstance();
    virtual bool DefineEffect();
    virtual void DeleteInstance(avxInstance_v1* instance);
    virtual const char* GetInitString();
    virtual bool HasUI();
    virtual bool UseHardwareList();
    virtual bool UseLibraryList();

    // Identity, for DefineIdentity.
    void SetType(int32_t type);
    void SetName(const char* name);
    void SetPluginVersion(float version);
    void SetVendor(const char* vendor);
    void SetCategory(const char* category);
    void SetUpdateParamsCallback(avxUpdateParamsCallback callback);

    // Formats, inputs and outputs, for DefineEffect.
    bool AddFormat(int32_t colorspace, int32_t bits, const char* name, int32_t imageFormat);
    // An input the effect needs.
    bool AddInput(int32_t index, const char* label, const char* key, int32_t dataType);
    // required 0 marks an input the effect can do without (it then sees GetInput null).
    bool AddInput(int32_t index, const char* label, const char* key, int32_t dataType,
                  int32_t required);
    bool AddOutput(int32_t index, const char* label, const char* key, int32_t dataType);

    avxHostModel* Host() const { return mHost; }

private:
    friend struct avxHostModel;
    avxHostModel* mHost;
};
