// Driving an effect as an editor would.
#include "effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialog_driver.h"
#include "dialog_player.h"
#include "host_description.h"
#include "host_state.h"

namespace avxhost {

// Constructing sets this while the plug-in's factories run, and clears it after.
extern thread_local HostState* gConstructing;

namespace {

// Ties objects the effect constructs to this host while the factory runs.
struct Constructing {
    // Because the destructor resets the pointer, it is cleared even when a factory throws.
    explicit Constructing(HostState* s) { gConstructing = s; }
    ~Constructing() { gConstructing = nullptr; }
};

// The model's name is used once DefineIdentity has set one; before that, the plug-in's path is
// used.
std::string Where(const HostState& s) {
    return s.identity.name.empty() ? s.plugin->Path() : s.identity.name;
}


// The copy is taken once in Create, so Parameters() reflects each parameter's description as it
// stood then. A parameter outside any group gets an empty group address.
ParamInfo InfoOf(const avxParamData& d) {
    ParamInfo i;
    i.kind = d.kind;
    i.label = d.label;
    i.key = d.key;
    i.address = d.address;
    i.group = d.group != nullptr ? d.group->address : "";
    i.size = d.size;
    i.minimum = d.minimum;
    i.maximum = d.maximum;
    i.increment = d.increment;
    i.numberType = d.numberType;
    i.flag = d.flag;
    i.widget = d.widget;
    i.listType = d.listType;
    i.stringType = d.stringType;
    i.items = d.items;
    i.defaultValue = d.defaultValue;
    i.hidden = d.hidden;
    return i;
}

// Checks a value against the parameter it is meant for; returns it in the parameter's own kind.
Value Checked(const avxParamData& d, const Value& value) {
    const std::string who = "parameter \"" + d.address + "\"";
    // A group switch is stored and checked as a flag.
    int want = d.kind == avxKindGroupEnable ? avxKindBoolean : d.kind;
    if (d.kind == avxKindGroup) throw Error(who + " is a group and holds no value");
    Value v = value;
    if (v.kind == avxKindGroupEnable) v.kind = avxKindBoolean;
    // A list takes its index as a number too.
    if (want == avxKindList && v.kind == avxKindNumber) v.kind = avxKindList;
    // The message names the kind the caller passed, before any of the conversions above.
    if (v.kind != want)
        throw Error(who + " is a " + KindName(d.kind) + ", not a " + KindName(value.kind));
    if (want == avxKindNumber) {
        if (!std::isfinite(v.v[0])) throw Error(who + " must be a finite number");
        // The range is enforced only when minimum < maximum, so equal or reversed bounds accept
        // any finite number. With bounds 0 to 100, the value 150 throws.
        if (d.minimum < d.maximum && (v.v[0] < d.minimum || v.v[0] > d.maximum))
            throw Error(who + " takes " + Value::Number(d.minimum).Describe() + " to " +
                        Value::Number(d.maximum).Describe() + ", not " + v.Describe());
    }
    if (want == avxKindList) {
        double i = v.v[0];
        // The index must be a whole number inside the list. With 3 entries, 0, 1 and 2 pass, while
        // 1.5 and 3 throw.
        if (i != std::floor(i) || i < 0 || i >= static_cast<double>(d.items.size()))
            throw Error(who + " has " + std::to_string(d.items.size()) + " entries (0 to " +
                        std::to_string(static_cast<int>(d.items.size()) - 1) + "), not " +
                        v.Describe());
    }
    if (want == avxKindColorRGB || want == avxKindRect2D) {
        for (int k = 0; k < (want == avxKindColorRGB ? 3 : 4); k++)
            if (!std::isfinite(v.v[k])) throw Error(who + " must hold finite numbers");
    }
    // The size counts the terminating byte, so a size of 8 allows 7 characters; a size of 0 sets
    // no limit.
    if (want == avxKindString && d.size > 0 && v.text.size() >= static_cast<size_t>(d.size))
        throw Error(who + " holds at most " + std::to_string(d.size - 1) + " characters");
    return v;
}

}  // namespace

const char* KindName(int kind) {
    switch (kind) {
        case avxKindGroup: return "group";
        case avxKindGroupEnable: return "group switch";
        case avxKindNumber: return "number";
        case avxKindList: return "list";
        case avxKindBoolean: return "flag";
        case avxKindString: return "string";
        case avxKindColorRGB: return "colour";
        case avxKindRect2D: return "rectangle";
        default: return "unknown";
    }
}

// Deletes what the effect made, in the reverse order of making it.
static void Teardown(HostState& s) {
    // The instance is deleted through its model, so the model has to outlive it, and the plug-in
    // is released after everything it made.
    delete s.overlay;
    s.overlay = nullptr;
    if (s.model != nullptr && s.instance != nullptr) s.model->DeleteInstance(s.instance);
    s.instance = nullptr;
    s.parameters.clear();
    delete s.model;
    s.model = nullptr;
    s.plugin.reset();
}

// A constructor that throws runs no destructor, so whatever Create built before failing is torn
// down here before the exception goes on.
Effect::Effect(std::shared_ptr<Plugin> plugin, int model) : mState(std::make_unique<HostState>()) {
    try {
        Create(std::move(plugin), model);
    } catch (...) {
        Teardown(*mState);
        throw;
    }
}

void Effect::Create(std::shared_ptr<Plugin> plugin, int model) {
    HostState& s = *mState;
    if (!plugin) throw Error("no plug-in");
    s.plugin = std::move(plugin);
    s.modelIndex = model;
    // The records point back to this state before any of the effect's code runs.
    s.modelRecord.state = &s;
    s.instanceRecord.state = &s;
    s.overlayRecord.state = &s;
    const std::string path = s.plugin->Path();
    if (model < 0 || model >= s.plugin->ModelCount())
        throw Error(path + " has " + std::to_string(s.plugin->ModelCount()) +
                    " model(s); there is no model " + std::to_string(model));
    {
        Constructing c(&s);
        // The factory runs under Constructing so objects it makes are tied to this state; the
        // scope ends before the null check.
        s.model = s.plugin->NewModelFn()(model);
    }
    if (s.model == nullptr)
        throw Error(path + ": avxNewModel_v1(" + std::to_string(model) + ") returned no model");
    s.modelRecord.Attach(s.model);
    if (!s.model->DefineIdentity()) throw Error(path + ": DefineIdentity failed");
    if (!s.model->DefineEffect()) throw Error(Where(s) + ": DefineEffect failed");
    // The inputs are put in index order for Inputs() and the checks that walk them.
    std::sort(s.inputs.begin(), s.inputs.end(),
              [](const PortInfo& a, const PortInfo& b) { return a.index < b.index; });
    {
        Constructing c(&s);
        s.instance = s.model->NewInstance();
    }
    if (s.instance == nullptr) throw Error(Where(s) + ": NewInstance returned no instance");
    s.instanceRecord.Attach(s.instance);
    // Effects start with a key at each end, as an editor gives a new effect.
    s.keyTimes = {0.0, 1.0};
    if (!s.instance->DefineParameters()) throw Error(Where(s) + ": DefineParameters failed");
    // Problems found while parameters register are gathered, and only the first is reported.
    if (!s.registrationErrors.empty()) throw Error(Where(s) + ": " + s.registrationErrors.front());
    for (const auto& p : s.parameters) {
        p->Data()->values.assign(s.keyTimes.size(), p->Data()->defaultValue);
        s.parameterInfo.push_back(InfoOf(*p->Data()));
    }
    int maxInput = -1;
    for (const auto& in : s.inputs) maxInput = std::max(maxInput, in.index);
    // There is one slot per index up to the highest declared, so gaps stay addressable. Inputs 0
    // and 2 give three slots, and no inputs give none.
    s.clips.resize(static_cast<size_t>(maxInput + 1));
}

Effect::~Effect() { Teardown(*mState); }

const ModelIdentity& Effect::Identity() const { return mState->identity; }
const std::vector<FormatInfo>& Effect::Formats() const { return mState->formats; }
const std::vector<PortInfo>& Effect::Inputs() const { return mState->inputs; }
const std::vector<PortInfo>& Effect::Outputs() const { return mState->outputs; }
const std::vector<ParamInfo>& Effect::Parameters() const { return mState->parameterInfo; }

// The address is resolved through Find, and the info is then matched by the parameter's own
// address. The last throw is reached only if no info record holds that address.
const ParamInfo& Effect::Parameter(const std::string& address) const {
    avxParamData* d = mState->Find(address);
    if (d == nullptr) throw Error(Where(*mState) + " has no parameter \"" + address + "\"");
    for (const auto& i : mState->parameterInfo)
        if (i.address == d->address) return i;
    throw Error(Where(*mState) + " has no parameter \"" + address + "\"");
}

bool Effect::HasUI() const { return mState->model->HasUI(); }
bool Effect::HasOverlay() const { return mState->plugin->HasOverlay(); }

int Effect::InputIndex(const std::string& key) const {
    for (const auto& in : mState->inputs)
        if (in.key == key) return in.index;
    std::string known;
    // The message lists every declared key so a misspelled one can be spotted.
    for (const auto& in : mState->inputs) known += (known.empty() ? "" : ", ") + in.key;
    throw Error(Where(*mState) + " has no input \"" + key + "\" (its inputs: " + known + ")");
}

void Effect::AttachClip(int input, std::shared_ptr<Clip> clip) {
    HostState& s = *mState;
    bool declared = false;
    // Only declared indexes are accepted, and a null clip clears the slot.
    for (const auto& in : s.inputs) declared = declared || in.index == input;
    if (!declared) throw Error(Where(s) + " has no input " + std::to_string(input));
    s.clips[static_cast<size_t>(input)] = std::move(clip);
}

void Effect::AttachClip(const std::string& key, std::shared_ptr<Clip> clip) {
    AttachClip(InputIndex(key), std::move(clip));
}

void Effect::SetTimeline(const Timeline& t) {
    // Each field is checked before any is stored, so a bad timeline leaves the old one in place.
    if (t.videoType < avxVideoProgressive || t.videoType > avxVideo625)
        throw Error("video type " + std::to_string(t.videoType) + " is not 0, 1 or 2");
    if (t.fieldMode < avxFieldModeFrames || t.fieldMode > avxFieldModeFields)
        throw Error("field mode " + std::to_string(t.fieldMode) + " is not 0, 1 or 2");
    if (t.dominance != avxFieldOdd && t.dominance != avxFieldEven)
        throw Error("field dominance " + std::to_string(t.dominance) + " is not 0 or 1");
    if (t.length < 0 || t.width < 0 || t.height < 0)
        throw Error("the timeline's length and size cannot be negative");
    mState->timeline = t;
}

Timeline Effect::ResolvedTimeline() const { return mState->Resolved(); }

void Effect::SetHostDescription(const std::array<std::string, 4>& d) { SetGlobalHostDescription(d); }
void Effect::SetPlatformWindow(void* window) { mState->platformWindow = window; }

// Every parameter is resampled from its current curve at the new times, and its per-key list is
// cleared. Times may come in any order and are sorted. Equal times are kept.
void Effect::SetKeyframes(const std::vector<double>& times) {
    HostState& s = *mState;
    for (double t : times)
        if (!std::isfinite(t) || t < 0.0 || t > 1.0)
            throw Error("keyframe time " + Value::Number(t).Describe() + " is not within 0 to 1");
    std::vector<double> sorted = times;
    std::stable_sort(sorted.begin(), sorted.end());
    for (const auto& p : s.parameters) {
        avxParamData& d = *p->Data();
        std::vector<Value> values;
        // The values are sampled before keyTimes is replaced at the end.
        for (double t : sorted) values.push_back(s.ValueAt(d, t));
        // With no key times left, the value at time 0 becomes the constant.
        if (sorted.empty()) d.constant = s.ValueAt(d, 0.0);
        d.values = std::move(values);
        d.keys.clear();
    }
    s.keyTimes = std::move(sorted);
}

const std::vector<double>& Effect::Keyframes() const { return mState->keyTimes; }

static avxParamData& Lookup(const HostState& s, const std::string& address) {
    avxParamData* d = s.Find(address);
    if (d == nullptr) throw Error(Where(s) + " has no parameter \"" + address + "\"");
    return *d;
}

// The constant and every key get the same value, which leaves the curve flat.
void Effect::SetValue(const std::string& address, const Value& value) {
    avxParamData& d = Lookup(*mState, address);
    Value v = Checked(d, value);
    d.constant = v;
    for (auto& k : d.values) k = v;
}

void Effect::SetValueAt(const std::string& address, int key, const Value& value) {
    avxParamData& d = Lookup(*mState, address);
    // The value is checked before the key index, so a wrong kind is reported ahead of a missing
    // key.
    Value v = Checked(d, value);
    if (key < 0 || key >= static_cast<int>(d.values.size()))
        throw Error("parameter \"" + d.address + "\": there is no key " + std::to_string(key) +
                    " (the effect has " + std::to_string(d.values.size()) + ")");
    d.values[static_cast<size_t>(key)] = v;
}

Value Effect::GetValue(const std::string& address, double time) const {
    return mState->ValueAt(Lookup(*mState, address), time);
}

Value Effect::GetValueAt(const std::string& address, int key) const {
    avxParamData& d = Lookup(*mState, address);
    if (key < 0 || key >= static_cast<int>(d.values.size()))
        throw Error("parameter \"" + d.address + "\": there is no key " + std::to_string(key));
    return d.values[static_cast<size_t>(key)];
}

bool Effect::IsKeyed(const std::string& address) const {
    avxParamData& d = Lookup(*mState, address);
    // A parameter counts as keyed when any key differs from the first; one with no keys is not
    // keyed.
    for (const auto& v : d.values)
        if (v != d.values.front()) return true;
    return false;
}

// This plays a user's edit. The value is stored, and the parameter is marked touched, with the
// active key when active is set. Storage is written at the current frame's time, and the effect's
// update callback runs. The markers are cleared afterwards. The result is the callback's answer,
// or false when the effect registered none.
bool Effect::Edit(const std::string& address, const Value& value, int key, bool active) {
    HostState& s = *mState;
    avxParamData& d = Lookup(s, address);
    if (key >= 0) SetValueAt(address, key, value);
    else SetValue(address, value);
    d.touched = true;
    d.activeKey = active ? key : -1;
    s.WriteStorage(s.TimeOfFrame(s.currentFrame));
    bool changed = false;
    if (s.updateCallback != nullptr) changed = s.updateCallback(s.instance);
    d.touched = false;
    d.activeKey = -1;
    return changed;
}

void Effect::SetCurrentFrame(int frame, int field) {
    HostState& s = *mState;
    int length = s.Resolved().length;
    // The frame is checked against the length only when the resolved timeline has one.
    if (frame < 0 || (length > 0 && frame >= length))
        throw Error("frame " + std::to_string(frame) + " is outside the effect (0 to " +
                    std::to_string(length - 1) + ")");
    if (field < avxFieldOdd || field > avxFieldBoth)
        throw Error("field " + std::to_string(field) + " is not 0, 1 or 2");
    s.currentFrame = frame;
    s.currentField = field;
}

static void CheckReady(const HostState& s) {
    Timeline t = s.Resolved();
    // Required inputs must have clips, and every attached clip must match the resolved picture
    // size.
    if (t.length <= 0) throw Error(Where(s) + ": the effect has no length (attach a clip or set one)");
    if (t.width <= 0 || t.height <= 0) throw Error(Where(s) + ": the effect has no picture size");
    for (const auto& in : s.inputs)
        if (in.required && !s.clips[static_cast<size_t>(in.index)])
            throw Error(Where(s) + ": input \"" + in.key + "\" has no clip");
    for (size_t i = 0; i < s.clips.size(); i++) {
        const auto& c = s.clips[i];
        if (c && (c->Width() != t.width || c->Height() != t.height))
            throw Error(Where(s) + ": the clip on input " + std::to_string(i) + " (" + c->Name() +
                        ") is " + std::to_string(c->Width()) + "x" + std::to_string(c->Height()) +
                        ", the effect " + std::to_string(t.width) + "x" + std::to_string(t.height));
    }
}

// Rows of a field picture back into their frame.
static void Weave(const Picture& field, int parity, Picture& frame) {
    // Field row y goes to frame row parity + 2y: with parity 1, rows 0, 1, 2 land on frame rows 1,
    // 3, 5. Copying stops at the frame's last row and uses the narrower of the two row widths.
    size_t bytes = std::min(field.RowBytes(), frame.RowBytes());
    for (int y = 0; y < field.height && parity + 2 * y < frame.height; y++)
        std::memcpy(frame.Row(parity + 2 * y), field.Row(y), bytes);
}

void Effect::Render(int frame, Picture& out) {
    HostState& s = *mState;
    CheckReady(s);
    Timeline t = s.Resolved();
    if (frame < 0 || frame >= t.length)
        throw Error(Where(s) + ": frame " + std::to_string(frame) + " is outside the effect (0 to " +
                    std::to_string(t.length - 1) + ")");
    // A picture of the wrong size is replaced, and its old contents are dropped.
    if (out.width != t.width || out.height != t.height) out = Picture(t.width, t.height);

    std::vector<int> fields;
    // Field mode renders both fields, dominant first, and weaves each into out, so dominance 1
    // gives {1, 0}. Interlaced mode renders one pass for the dominant field. Frame mode renders
    // one pass with both fields.
    if (t.fieldMode == avxFieldModeFields) fields = {t.dominance, 1 - t.dominance};
    else fields = {t.fieldMode == avxFieldModeInterlaced ? t.dominance : avxFieldBoth};
    const bool split = t.fieldMode == avxFieldModeFields;

    Pass& pass = s.renderPass;
    for (int field : fields) {
        // A one-line frame has no second field: nothing of it to render.
        if (split && FieldHeight(t.height, field) == 0) continue;
        s.currentFrame = frame;
        s.currentField = field;
        // In split passes the effect writes to the pass's own picture, which Weave then copies.
        // Otherwise it writes straight into out.
        s.PreparePass(pass, frame, split ? field : avxFieldBoth, split ? nullptr : &out);
        s.WriteStorage(s.TimeOfFrame(frame));
        // The pass is reachable only while Execute runs, and is cleared before failure is handled.
        s.pass = &pass;
        // Clearing this means a reported fetch problem comes from this pass only.
        s.fetchError.clear();
        // The bounds are inclusive, so the last pixel is width - 1.
        avxBounds bounds = {0, 0, pass.output->GetWidth() - 1, pass.output->GetHeight() - 1};
        bool ok = s.instance->Execute(&bounds);
        s.pass = nullptr;
        if (!ok) {
            std::string where = "frame " + std::to_string(frame);
            if (split) where += std::string(field == avxFieldOdd ? " (odd field)" : " (even field)");
            std::string why = s.fetchError.empty() ? "" : "; " + s.fetchError;
            // The error code and the console are carried in the exception for the caller.
            throw EffectFailed(Where(s) + ": Execute failed at " + where + " (error code " +
                                   std::to_string(s.lastError) + ")" + why,
                               s.lastError, s.console);
        }
        if (split) Weave(pass.outputPicture, field, out);
    }
}

UIResult Effect::ShowUI(const std::vector<DialogStep>& script) {
    HostState& s = *mState;
    CheckReady(s);
    DialogDriver driver;
    driver.script = script;
    Pass pass;
    int field = s.currentField;
    // The dialog sees the effect at the current frame and field, with storage written at that
    // frame's time.
    s.PreparePass(pass, s.currentFrame, field);
    s.WriteStorage(s.TimeOfFrame(s.currentFrame));
    s.pass = &pass;
    // The driver has to be in place before ShowUIWindow, since a modal dialog opened without one
    // returns -1.
    CurrentDialogDriver() = &driver;
    Timeline t = s.Resolved();
    avxBounds bounds = {0, 0, t.width - 1, t.height - 1};
    UIResult result;
    {
        // The player exists only while ShowUIWindow runs. On builds without real dialogs it does
        // nothing, and the headless layer plays the script.
        DialogPlayer player(driver);
        result.ok = s.instance->ShowUIWindow(&bounds);
    }
    CurrentDialogDriver() = nullptr;
    s.pass = nullptr;
    // A failed step is reported before leftover steps, and either one throws instead of returning
    // the reports.
    result.dialogs = std::move(driver.reports);
    if (!driver.error.empty()) throw Error(Where(s) + ": " + driver.error);
    // Steps left over mean the effect closed its dialogs before the script was done.
    if (driver.next < driver.script.size() && !driver.script.empty())
        throw Error(Where(s) + ": the dialog ended before the script did (" +
                    std::to_string(driver.script.size() - driver.next) + " step(s) left)");
    return result;
}

void Effect::DrawOverlay(Picture& buffer) {
    HostState& s = *mState;
    CheckReady(s);
    if (!s.plugin->HasOverlay()) throw Error(Where(s) + " has no overlay");
    if (buffer.width <= 0 || buffer.height <= 0) throw Error("the overlay buffer has no size");
    // The overlay is created on first draw and kept for later draws and for mouse events.
    if (s.overlay == nullptr) {
        Constructing c(&s);
        s.overlay = s.plugin->NewOverlayFn()();
        if (s.overlay == nullptr) throw Error(Where(s) + ": avxNewOverlay_v1 returned no overlay");
        s.overlayRecord.Attach(s.overlay);
    }
    avxImage image(buffer.width, buffer.height, static_cast<int32_t>(buffer.RowBytes()),
                   buffer.pixels.data(), RGBFormat());
    s.WriteStorage(s.TimeOfFrame(s.currentFrame));
    // The buffer is reachable only while Draw runs, because the image wrapping it lives on this
    // stack frame.
    s.overlayBuffer = &image;
    s.overlay->Draw(true);
    s.overlayBuffer = nullptr;
    // A copy of the drawn buffer is kept so mouse handlers later see a buffer of the same size.
    s.overlayPicture = buffer;
}

bool Effect::OverlayMouse(Mouse event, double x, double y, uint32_t flags) {
    HostState& s = *mState;
    if (s.overlay == nullptr) throw Error(Where(s) + ": the overlay has not been drawn yet");
    // Handlers turn the fractions into pixels of the buffer they were shown.
    Picture& shown = s.overlayPicture;
    avxImage image(shown.width, shown.height, static_cast<int32_t>(shown.RowBytes()), shown.pixels.data(),
                   RGBFormat());
    s.overlayBuffer = &image;
    bool answer = false;
    switch (event) {
        case Mouse::Down: answer = s.overlay->OnMouseDown(x, y, flags); break;
        case Mouse::Move: answer = s.overlay->OnMouseMove(x, y, flags); break;
        case Mouse::Up: answer = s.overlay->OnMouseUp(x, y, flags); break;
        case Mouse::Drag: answer = s.overlay->OnMouseDrag(x, y, flags); break;
    }
    s.overlayBuffer = nullptr;
    // The effect changed its parameters: an editor takes them through the
    // update callback (nothing touched), which is where effects write back
    // what the click changed in their own records.
    if (event == Mouse::Up && answer) {
        s.WriteStorage(s.TimeOfFrame(s.currentFrame));
        if (s.updateCallback != nullptr) s.updateCallback(s.instance);
    }
    return answer;
}

const std::vector<std::string>& Effect::Console() const { return mState->console; }
void Effect::ClearConsole() { mState->console.clear(); }
void Effect::SetConsoleSink(std::function<void(const std::string&)> sink) {
    mState->consoleSink = std::move(sink);
}

bool Effect::HasInstanceData() const { return mState->instanceData.has_value(); }
std::vector<uint8_t> Effect::InstanceData() const {
    if (!mState->instanceData) return {};
    const auto& block = *mState->instanceData;
    // SetInstanceData appends a zero byte, which is removed here, so 3 bytes stored become a
    // 4-byte block and come back as 3.
    return std::vector<uint8_t>(block.begin(), block.end() - 1);  // without the guard byte
}
void Effect::SetInstanceData(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> block = data;
    block.push_back(0);
    mState->instanceData = std::move(block);
}
void Effect::ClearInstanceData() { mState->instanceData.reset(); }

int Effect::LastError() const { return mState->lastError; }
int Effect::AlternateFrameFetches() const { return mState->alternateFetches; }
bool Effect::ParametersModified() const { return mState->parametersModified; }
void Effect::ClearParametersModified() { mState->parametersModified = false; }
// The flag is atomic so another thread can ask a running render to stop.
void Effect::RequestAbort() { mState->aborted.store(true); }
std::atomic<bool>& Effect::AbortFlag() { return mState->aborted; }
avxInstance_v1* Effect::Instance() const { return mState->instance; }

}  // namespace avxhost
