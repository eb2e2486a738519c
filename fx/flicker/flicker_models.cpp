#include "flicker_models.h"

#include <new>

#include "quiverel.h"
#include "steadon.h"

namespace {

// Both effects take one picture and give one, 8-bit blue, green, red, alpha.
void DefineOneInOneOut(avxModel_v1& model) {
    model.AddFormat(0, 8, nullptr, 6);
    model.AddInput(0, "Input", "input", 0);
    model.AddOutput(0, "Output", "output", 0);
}

void DefineVelmarIdentity(avxModel_v1& model, const char* name) {
    model.SetType(0);
    model.SetName(name);
    model.SetPluginVersion(1);
    model.SetVendor("Velmar");
    model.SetCategory("Velmar");
}

}  // namespace

SteadonModel::~SteadonModel() = default;
bool SteadonModel::DefineIdentity() {
    DefineVelmarIdentity(*this, "Steadon");
    return true;
}
// No memory gives the host null; a construction that throws releases the
// memory and passes the exception on.
avxInstance_v1* SteadonModel::NewInstance() { return new (std::nothrow) Steadon(); }
bool SteadonModel::DefineEffect() {
    DefineOneInOneOut(*this);
    return true;
}
void SteadonModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }
bool SteadonModel::HasUI() { return true; }

QuiverelModel::~QuiverelModel() = default;
bool QuiverelModel::DefineIdentity() {
    DefineVelmarIdentity(*this, "Quiverel");
    return true;
}
avxInstance_v1* QuiverelModel::NewInstance() { return new (std::nothrow) Quiverel(); }
bool QuiverelModel::DefineEffect() {
    DefineOneInOneOut(*this);
    return true;
}
void QuiverelModel::DeleteInstance(avxInstance_v1* instance) { delete instance; }
bool QuiverelModel::HasUI() { return true; }

int16_t FlickerModelCount() { return 2; }

avxModel_v1* NewFlickerModel(int32_t index) {
    if (index == 1) return new (std::nothrow) SteadonModel();
    return new (std::nothrow) QuiverelModel();
}
