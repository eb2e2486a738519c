// avxModel_v1: the host's defaults and the registration services.
#include "host_state.h"

namespace avxhost {
// Set while the host constructs a model or instance, so that its base
// constructor is tied to the host before the effect's own constructor runs.
thread_local HostState* gConstructing = nullptr;
}

using avxhost::gConstructing;

// The host record comes from gConstructing, which the host sets while it builds a model. A model
// built any other way gets a null mHost, so every setter below does nothing and every Add call
// returns false.
avxModel_v1::avxModel_v1() : mHost(gConstructing ? &gConstructing->modelRecord : nullptr) {}
avxModel_v1::~avxModel_v1() = default;

// These are the defaults an effect overrides. Defining the identity and the effect succeeds with
// nothing registered, NewInstance makes no instance, and the model offers no UI and uses neither
// list.
bool avxModel_v1::DefineIdentity() { return true; }
avxInstance_v1* avxModel_v1::NewInstance() { return nullptr; }
bool avxModel_v1::DefineEffect() { return true; }
// This pairs with NewInstance by using plain delete, so an overriding NewInstance must allocate
// with new or also override this method.
void avxModel_v1::DeleteInstance(avxInstance_v1* instance) { delete instance; }
const char* avxModel_v1::GetInitString() { return ""; }
bool avxModel_v1::HasUI() { return false; }
bool avxModel_v1::UseHardwareList() { return false; }
bool avxModel_v1::UseLibraryList() { return false; }

// STATE is the host state behind the model's record, or null when the model has no record or the
// record has no state.
#define STATE (mHost ? mHost->state : nullptr)

void avxModel_v1::SetType(int32_t type) {
    if (auto* s = STATE) s->identity.type = type;
}
void avxModel_v1::SetName(const char* name) {
    // A null name is stored as an empty string, the same as in the other text setters.
    if (auto* s = STATE) s->identity.name = name ? name : "";
}
void avxModel_v1::SetPluginVersion(float version) {
    if (auto* s = STATE) s->identity.version = version;
}
void avxModel_v1::SetVendor(const char* vendor) {
    if (auto* s = STATE) s->identity.vendor = vendor ? vendor : "";
}
void avxModel_v1::SetCategory(const char* category) {
    if (auto* s = STATE) s->identity.category = category ? category : "";
}
void avxModel_v1::SetUpdateParamsCallback(avxUpdateParamsCallback callback) {
    if (auto* s = STATE) s->updateCallback = callback;
}

bool avxModel_v1::AddFormat(int32_t colorspace, int32_t bits, const char* name,
                            int32_t imageFormat) {
    auto* s = STATE;
    if (s == nullptr) return false;
    // Formats are appended with no check for an earlier one, so registering the same format twice
    // stores two entries.
    s->formats.push_back({colorspace, bits, imageFormat, name ? name : ""});
    return true;
}

// Rejects a negative index or one already used in the same list, so a second AddInput(0, ...)
// returns false. Inputs and outputs are separate lists, so input 0 and output 0 can both exist.
// Ports keep the order of the calls, not the order of their indices.
static bool AddPort(std::vector<avxhost::PortInfo>& ports, int32_t index, const char* label,
                    const char* key, int32_t dataType, bool required) {
    if (index < 0) return false;
    for (const auto& p : ports)
        if (p.index == index) return false;
    ports.push_back({index, label ? label : "", key ? key : "", dataType, required});
    return true;
}

// This form registers a required input; the five-argument form counts any nonzero `required` as
// true.
bool avxModel_v1::AddInput(int32_t index, const char* label, const char* key, int32_t dataType) {
    auto* s = STATE;
    return s && AddPort(s->inputs, index, label, key, dataType, true);
}

bool avxModel_v1::AddInput(int32_t index, const char* label, const char* key, int32_t dataType,
                           int32_t required) {
    auto* s = STATE;
    return s && AddPort(s->inputs, index, label, key, dataType, required != 0);
}

// Outputs are always recorded as required.
bool avxModel_v1::AddOutput(int32_t index, const char* label, const char* key, int32_t dataType) {
    auto* s = STATE;
    return s && AddPort(s->outputs, index, label, key, dataType, true);
}
