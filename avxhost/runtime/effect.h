// The host side of the runtime: load a plug-in, make an effect of one of its
// models, give it clips, a timeline and parameter values, and drive it as an
// editor would (render frames, edit parameters, open its dialog, draw its
// overlay). Tests and the avxhost program are its users.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avx.h"
#include "clip.h"
#include "dialog.h"
#include "error.h"
#include "picture.h"

namespace avxhost {

// A loaded plug-in library (or a set of entry points linked into a test).
class Plugin {
public:
    // Loads a .avx file; throws Error naming the file and what is wrong with it.
    static std::shared_ptr<Plugin> Load(const std::string& path);
    // Entry points linked into the caller; numModels and newOverlay may be null.
    static std::shared_ptr<Plugin> FromEntryPoints(avxNumModelsFn numModels,
                                                   avxNewModelFn newModel,
                                                   avxNewOverlayFn newOverlay,
                                                   const std::string& name = "linked");
    ~Plugin();

    const std::string& Path() const { return mPath; }
    int ModelCount() const { return mModelCount; }
    bool HasOverlay() const { return mNewOverlay != nullptr; }
    avxNewModelFn NewModelFn() const { return mNewModel; }
    avxNewOverlayFn NewOverlayFn() const { return mNewOverlay; }

private:
    Plugin() = default;
    std::string mPath;
    void* mHandle = nullptr;
    int mModelCount = 1;
    avxNewModelFn mNewModel = nullptr;
    avxNewOverlayFn mNewOverlay = nullptr;
};

// A parameter value of any kind. Numbers, list indices and flags use v[0];
// colours v[0..2]; rectangles v[0..3]; strings text.
struct Value {
    int kind = avxKindNumber;  // avxParamKind
    double v[4] = {0, 0, 0, 0};
    std::string text;

    static Value Number(double x);
    static Value List(int index);
    static Value Flag(bool on);
    static Value String(const std::string& s);
    static Value Colour(double r, double g, double b);
    static Value Rect(double x1, double y1, double x2, double y2);
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }
    // A readable form for messages and listings ("40", "Interlaced", "true", "[0.5, 0.5, 0.5]").
    std::string Describe(const std::vector<std::string>& items = {}) const;
};

// A parameter kind in words ("number", "group switch", ...), for messages and listings.
const char* KindName(int kind);

struct ModelIdentity {
    int type = 0;
    std::string name, vendor, category;
    float version = 0;
};

struct FormatInfo {
    int colorspace = 0, bits = 0, imageFormat = 0;
    std::string name;
};

struct PortInfo {
    int index = 0;
    std::string label, key;
    int dataType = 0;
    bool required = true;
};

struct ParamInfo {
    int kind = avxKindNumber;
    std::string label, key;
    std::string address;  // key, or key#n for the n-th parameter with a repeated key
    std::string group;    // address of the group it was added to, empty at top level
    int size = 0;         // bytes of its storage field, 0 for groups
    double minimum = 0, maximum = 0, increment = 0;
    int numberType = 0, flag = 0, widget = 0, listType = 0, stringType = 0;
    std::vector<std::string> items;  // list entries
    Value defaultValue;
    bool hidden = false;
};

// What a host keeps for the timeline the effect sits on.
struct Timeline {
    int length = 0;            // frames; 0 takes the first attached clip's length
    int width = 0, height = 0; // 0 takes the first attached clip's size
    Rational rate = {0, 1};    // 0/1 takes the first clip's rate, else 25
    int videoType = avxVideoProgressive;
    int fieldMode = avxFieldModeFrames;
    int dominance = avxFieldOdd;
    int topness = avxFieldOdd;
    int instanceType = 1;
};

// A scripted user at a dialog: presses buttons and picks list items by control id.
struct DialogStep {
    enum Kind { Press, Select } kind = Press;
    int id = 0;
    int item = 0;  // Select: the item index
};

struct DialogControlState {
    int id = -1;
    int kind = 0;  // avxDialogControlKind
    std::string text;
    avxWindowRect rect = {0, 0, 0, 0};  // pixels within the dialog
    std::vector<std::string> items;
    int selection = -1;
};

// How a dialog looked when it ended.
struct DialogReport {
    std::string caption;
    std::string font;    // the template's font and point size
    int pointSize = 0;
    int width = 0, height = 0;  // pixels
    std::vector<DialogControlState> controls;
    intptr_t result = 0;
    bool cancelled = false;  // the script ran out before the dialog ended
    std::vector<std::string> log;  // what the script did, one line a step
};

struct UIResult {
    bool ok = false;  // ShowUIWindow's answer
    std::vector<DialogReport> dialogs;
};

// Thrown when Execute or ShowUIWindow answers false.
class EffectFailed : public Error {
public:
    EffectFailed(const std::string& message, int errorCode, std::vector<std::string> console)
        : Error(message), errorCode(errorCode), console(std::move(console)) {}
    int errorCode;
    std::vector<std::string> console;
};

enum class Mouse { Down, Move, Up, Drag };

struct HostState;

class Effect {
public:
    // Creates the model and one instance: DefineIdentity, DefineEffect,
    // NewInstance, DefineParameters, in that order. Throws Error.
    Effect(std::shared_ptr<Plugin> plugin, int model = 0);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const ModelIdentity& Identity() const;
    const std::vector<FormatInfo>& Formats() const;
    const std::vector<PortInfo>& Inputs() const;
    const std::vector<PortInfo>& Outputs() const;
    const std::vector<ParamInfo>& Parameters() const;
    const ParamInfo& Parameter(const std::string& address) const;  // throws Error when unknown
    bool HasUI() const;
    bool HasOverlay() const;

    // Clips. An input is named by its index or by its key.
    void AttachClip(int input, std::shared_ptr<Clip> clip);
    void AttachClip(const std::string& inputKey, std::shared_ptr<Clip> clip);
    int InputIndex(const std::string& inputKey) const;  // throws Error when unknown

    void SetTimeline(const Timeline& timeline);
    // The timeline with what it leaves open filled in from the clips.
    Timeline ResolvedTimeline() const;
    void SetHostDescription(const std::array<std::string, 4>& description);
    void SetPlatformWindow(void* window);

    // Keyframes: effect-wide times in 0..1. Setting new times keeps every
    // parameter's values as they are at those times.
    void SetKeyframes(const std::vector<double>& times);
    const std::vector<double>& Keyframes() const;

    // Values; throws Error for an unknown address or a value of the wrong kind or range.
    void SetValue(const std::string& address, const Value& value);             // every key
    void SetValueAt(const std::string& address, int key, const Value& value);  // one key
    Value GetValue(const std::string& address, double time) const;
    Value GetValueAt(const std::string& address, int key) const;
    bool IsKeyed(const std::string& address) const;  // not the same value at every key

    // A user's edit: the value is set (at one key, or every key when key is -1),
    // the parameter is touched, that key made active (unless active is false:
    // the user changed a key without selecting it), and the update callback
    // run. Returns the callback's answer (false when there is none).
    bool Edit(const std::string& address, const Value& value, int key = -1, bool active = true);

    // The frame and field the editor is parked on, for UI, overlay and edits.
    void SetCurrentFrame(int frame, int field = avxFieldBoth);

    // Renders one frame of the output into out (resized to the timeline).
    // With field rendering the effect runs once per field and the fields are
    // woven back. Throws EffectFailed when Execute answers false.
    void Render(int frame, Picture& out);

    // Opens the effect's window with a scripted user.
    UIResult ShowUI(const std::vector<DialogStep>& script);

    // Overlay: drawn into a buffer of the given size; mouse positions are
    // fractions. The mouse handlers see the buffer as it was last drawn. A
    // release that answers true means the effect changed its parameters: the
    // host takes them as an editor does, writing the storage fields and
    // running the update callback, before it answers.
    void DrawOverlay(Picture& buffer);
    bool OverlayMouse(Mouse event, double x, double y, uint32_t flags = avxMouseLeft);

    // Console output of the effect, one entry per ConsolePrintf, in order.
    const std::vector<std::string>& Console() const;
    void ClearConsole();
    // Called with each console entry as it is printed.
    void SetConsoleSink(std::function<void(const std::string&)> sink);

    // Instance data as the effect stored it.
    bool HasInstanceData() const;
    std::vector<uint8_t> InstanceData() const;
    void SetInstanceData(const std::vector<uint8_t>& data);
    void ClearInstanceData();

    int LastError() const;
    // How many times the effect asked for a picture through GetAlternateFrame,
    // answered or not.
    int AlternateFrameFetches() const;
    // Set when the effect asked the host to take its changed parameters.
    bool ParametersModified() const;
    void ClearParametersModified();
    // Aborted() answers true from now on (callable from a signal handler).
    void RequestAbort();
    std::atomic<bool>& AbortFlag();

    avxInstance_v1* Instance() const;

private:
    void Create(std::shared_ptr<Plugin> plugin, int model);
    std::unique_ptr<HostState> mState;
};

}  // namespace avxhost
