// avxInstance_v1: the host's defaults and its services to the effect.
#include <cstdarg>
#include <cstdio>

#include "host_state.h"

namespace avxhost {
// An effect's instance binds to the host only while this thread's pointer is set during its
// construction. An instance made otherwise has no host, and every service below answers with its
// fallback.
extern thread_local HostState* gConstructing;
}

using avxhost::HostState;

avxInstance_v1::avxInstance_v1()
    : mHost(avxhost::gConstructing ? &avxhost::gConstructing->instanceRecord : nullptr) {}
avxInstance_v1::~avxInstance_v1() = default;

// The defaults for an effect that overrides nothing: Execute succeeds without drawing, and
// ShowUIWindow and CopyInstance decline.
bool avxInstance_v1::Execute(const avxBounds*) { return true; }
bool avxInstance_v1::DefineParameters() { return true; }
bool avxInstance_v1::HasEffect() { return true; }
bool avxInstance_v1::InPlace() { return false; }
bool avxInstance_v1::PreProcess() { return true; }
void avxInstance_v1::PostProcess() {}
bool avxInstance_v1::ShowUIWindow(const avxBounds*) { return false; }
bool avxInstance_v1::CopyInstance(const avxInstance_v1*) { return false; }

// Input and output sizes are both the whole-frame timeline size, whatever the index.
bool avxInstance_v1::GetInputSize(int32_t, int32_t* width, int32_t* height) {
    return GetAlternateFrameSize(avxFieldBoth, width, height);
}
bool avxInstance_v1::GetOutputSize(int32_t, int32_t* width, int32_t* height) {
    return GetAlternateFrameSize(avxFieldBoth, width, height);
}

// Null when the instance has no host record; each service checks it first.
#define STATE (mHost ? mHost->state : nullptr)

bool avxInstance_v1::AddParameter(avxParameter* parameter, avxParameter* group) {
    HostState* s = STATE;
    if (s == nullptr || parameter == nullptr) return false;
    avxParamData* d = parameter->Data();
    // A parameter that already has a host is refused and left to the caller.
    if (d->host != nullptr) return false;  // registered twice
    // The host takes ownership on this call. A parameter refused here is deleted and its reason
    // kept for the host, so the effect must not use the pointer after a false answer.
    if (!avxhost::StorageSizeFits(d->kind, d->size) ||
        (d->kind != avxKindGroup && d->storage == nullptr)) {
        s->registrationErrors.push_back("parameter \"" + d->key + "\" has a storage field of " +
                                        std::to_string(d->size) + " bytes, which its kind cannot use");
        delete parameter;
        return false;
    }
    if (group != nullptr) {
        // The group must be a group already registered with this same host.
        if (group->Data()->kind != avxKindGroup || group->Data()->host != s) {
            s->registrationErrors.push_back("parameter \"" + d->key +
                                            "\" was added to a group that is not registered");
            delete parameter;
            return false;
        }
        d->group = group->Data();
    }
    // Repeated keys are addressed as key#n, counting from 1.
    int seen = 0;
    for (const auto& p : s->parameters)
        if (p->Data()->key == d->key) seen++;
    d->address = d->key;
    if (seen > 0) {
        if (seen == 1) {
            // The first one becomes key#1 too, so that every occurrence has a name.
            for (const auto& p : s->parameters)
                if (p->Data()->key == d->key) p->Data()->address = d->key + "#1";
        }
        d->address = d->key + "#" + std::to_string(seen + 1);
    }
    // The default is what the effect left in the storage field before registering. It fills one
    // value per existing key, so values always matches keyTimes in length.
    d->defaultValue = avxhost::ReadStorage(*d);
    d->constant = d->defaultValue;
    d->values.assign(s->keyTimes.size(), d->defaultValue);
    d->host = s;
    s->parameters.emplace_back(parameter);
    return true;
}

// Matches by key, not address, so a repeated key finds the first one registered.
avxParameter* avxInstance_v1::FindParameter(const char* key) {
    HostState* s = STATE;
    if (s == nullptr || key == nullptr) return nullptr;
    for (const auto& p : s->parameters)
        if (p->Data()->key == key) return p.get();
    return nullptr;
}

// Only answers during a pass. An input without a clip answers null.
avxImage* avxInstance_v1::GetInput(int32_t input) {
    HostState* s = STATE;
    if (s == nullptr || s->pass == nullptr || input < 0 ||
        input >= static_cast<int32_t>(s->pass->inputs.size()))
        return nullptr;
    return s->pass->inputs[input].get();
}

avxImage* avxInstance_v1::GetOutput(int32_t output) {
    HostState* s = STATE;
    // There is one output, index 0.
    if (s == nullptr || s->pass == nullptr || output != 0) return nullptr;
    return s->pass->output.get();
}

int32_t avxInstance_v1::GetField() {
    HostState* s = STATE;
    return s ? s->currentField : avxFieldBoth;
}
int32_t avxInstance_v1::GetFieldMode() {
    HostState* s = STATE;
    return s ? s->timeline.fieldMode : avxFieldModeFrames;
}
int32_t avxInstance_v1::GetFieldDominance() {
    HostState* s = STATE;
    return s ? s->timeline.dominance : avxFieldOdd;
}
int32_t avxInstance_v1::GetFieldTopness() {
    HostState* s = STATE;
    return s ? s->timeline.topness : avxFieldOdd;
}
bool avxInstance_v1::IsTopField() {
    HostState* s = STATE;
    if (s == nullptr) return true;
    // While a whole frame renders, the dominant field decides whether it counts as top.
    int field = s->currentField == avxFieldBoth ? s->timeline.dominance : s->currentField;
    return field == s->timeline.topness;
}
int32_t avxInstance_v1::GetVideoType() {
    HostState* s = STATE;
    return s ? s->timeline.videoType : avxVideoProgressive;
}
int32_t avxInstance_v1::GetCurrentFrame() {
    HostState* s = STATE;
    return s ? s->currentFrame : 0;
}
int32_t avxInstance_v1::GetTotalFrames() {
    HostState* s = STATE;
    return s ? s->Resolved().length : 0;
}
double avxInstance_v1::GetTime() {
    HostState* s = STATE;
    return s ? s->TimeOfFrame(s->currentFrame) : 0.0;
}
double avxInstance_v1::GetFrameRate() {
    HostState* s = STATE;
    return s ? s->Resolved().rate.Value() : 0.0;
}
int32_t avxInstance_v1::GetInstanceType() {
    HostState* s = STATE;
    return s ? s->timeline.instanceType : 0;
}

bool avxInstance_v1::GetAlternateFrameSize(int32_t field, int32_t* width, int32_t* height) {
    HostState* s = STATE;
    if (s == nullptr || width == nullptr || height == nullptr) return false;
    if (field < avxFieldOdd || field > avxFieldBoth) return false;
    avxhost::Timeline t = s->Resolved();
    *width = t.width;
    *height = field == avxFieldBoth ? t.height : avxhost::FieldHeight(t.height, field);
    return true;
}

bool avxInstance_v1::GetAlternateFrame(int32_t input, int32_t frame, avxImage* image,
                                       int32_t field) {
    HostState* s = STATE;
    if (s == nullptr) return false;
    // Counted before the arguments are checked, so a failed or refused fetch still counts.
    s->alternateFetches++;
    if (image == nullptr || image->GetRowPtr(0, 0) == nullptr) return false;
    // A clip that cannot be read must not throw through the effect's code:
    // the effect sees a failed fetch, and the render reports why.
    try {
        // Writes at the image's own width, height and row length. FetchFrame refuses rows shorter
        // than width times four.
        return s->FetchFrame(input, frame, field, image->GetRowPtr(0, 0), image->GetWidth(),
                             image->GetHeight(), image->GetRowDelta(0));
    } catch (const std::exception& e) {
        // The message is kept so the render can report it.
        s->fetchError = e.what();
        return false;
    }
}

void avxInstance_v1::ConsolePrintf(const char* format, ...) {
    HostState* s = STATE;
    if (s == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A measuring pass on a copy, because vsnprintf consumes the list it is given. The buffer gets
    // one extra byte for the terminator, which is trimmed afterwards. An empty or failing format
    // prints an empty entry.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    s->Print(text);
}

bool avxInstance_v1::Aborted() {
    HostState* s = STATE;
    return s && s->aborted.load();
}

const void* avxInstance_v1::GetInstanceData(int32_t* size) {
    HostState* s = STATE;
    // Size is zeroed first, so a caller sees 0 when there is no data.
    if (size) *size = 0;
    if (s == nullptr || !s->instanceData) return nullptr;
    // The stored block keeps one zero byte beyond its size, so text parsing of
    // a block that lacks its own terminator still stops inside the block.
    if (size) *size = static_cast<int32_t>(s->instanceData->size() - 1);
    return s->instanceData->data();
}

bool avxInstance_v1::SetInstanceData(const void* data, int32_t size) {
    HostState* s = STATE;
    if (s == nullptr || size < 0 || (size > 0 && data == nullptr)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The caller's bytes are copied. A size of 0 with null data stores an empty block, which still
    // counts as having instance data.
    std::vector<uint8_t> block(bytes, bytes + size);
    block.push_back(0);
    s->instanceData = std::move(block);
    return true;
}

bool avxInstance_v1::GetPlatformUIInfo(avxPlatformUIInfo* info) {
    HostState* s = STATE;
    if (s == nullptr || info == nullptr) return false;
    // Hands out the window the host state holds, whether it was set or not.
    info->parentWindow = s->platformWindow;
    return true;
}

void avxInstance_v1::SetError(int32_t code) {
    if (HostState* s = STATE) s->lastError = code;
}

void avxInstance_v1::SetHostParametersModified(int32_t modified) {
    // Any nonzero code counts as modified.
    if (HostState* s = STATE) s->parametersModified = modified != 0;
}

// The flag lives in the instance itself, so it works without a host.
void avxInstance_v1::SetChanged(bool changed) { mChanged = changed; }
bool avxInstance_v1::IsChanged() const { return mChanged; }
