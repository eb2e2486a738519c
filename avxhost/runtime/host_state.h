// What the host keeps behind the interface objects. Private to the runtime.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_player.h"
#include "effect.h"

namespace avxhost {
struct HostState;
struct DialogDriver;
}

struct avxParamData {
    int kind = avxKindNumber;
    std::string label, key;
    void* storage = nullptr;
    int size = 0;
    double minimum = 0, maximum = 0, increment = 0;
    int numberType = 0, flag = 0, widget = 0, listType = 0, stringType = 0;
    std::vector<std::string> items;
    bool hidden = false;
    bool touched = false;
    int activeKey = -1;
    std::string address;
    const avxParamData* group = nullptr;  // the group it was added to
    avxhost::Value defaultValue;
    avxhost::Value constant;             // the value while the effect has no keys
    std::vector<avxhost::Value> values;  // one per effect key
    std::vector<std::unique_ptr<avxParamKey>> keys;
    avxhost::HostState* host = nullptr;  // set when the effect registers it
    avxParameter* object = nullptr;
};

// Each record is a friend of its interface class, so it ties objects to the host.
struct avxHostModel {
    avxhost::HostState* state = nullptr;
    void Attach(avxModel_v1* model) { model->mHost = this; }
};
struct avxHostInstance {
    avxhost::HostState* state = nullptr;
    void Attach(avxInstance_v1* instance) { instance->mHost = this; }
};
struct avxHostOverlay {
    avxhost::HostState* state = nullptr;
    void Attach(avxOverlay_v1* overlay) { overlay->mHost = this; }
};

namespace avxhost {

// The pictures of one Execute call: the inputs and the output, frame or field.
struct Pass {
    int frame = 0;
    int field = avxFieldBoth;
    std::vector<Picture> inputPictures;                // by input index
    std::vector<std::unique_ptr<avxImage>> inputs;     // by input index; null when no clip
    Picture outputPicture;
    std::unique_ptr<avxImage> output;
};

struct HostState {
    std::shared_ptr<Plugin> plugin;
    int modelIndex = 0;
    avxModel_v1* model = nullptr;
    avxInstance_v1* instance = nullptr;
    avxOverlay_v1* overlay = nullptr;
    avxHostModel modelRecord;
    avxHostInstance instanceRecord;
    avxHostOverlay overlayRecord;

    ModelIdentity identity;
    avxUpdateParamsCallback updateCallback = nullptr;
    std::vector<FormatInfo> formats;
    std::vector<PortInfo> inputs, outputs;
    std::vector<std::unique_ptr<avxParameter>> parameters;  // registration order
    std::vector<ParamInfo> parameterInfo;                   // filled after DefineParameters
    std::vector<std::shared_ptr<Clip>> clips;               // by input index
    Timeline timeline;
    std::vector<double> keyTimes;

    int currentFrame = 0;
    int currentField = avxFieldBoth;
    Pass* pass = nullptr;         // the pictures GetInput and GetOutput hand out
    Pass renderPass;              // kept between renders, so its pictures are reused
    avxImage* overlayBuffer = nullptr;
    Picture overlayPicture;  // the overlay as last drawn, handed to the mouse handlers
    void* platformWindow = HostWindow();

    std::vector<std::string> console;
    std::function<void(const std::string&)> consoleSink;
    std::optional<std::vector<uint8_t>> instanceData;
    int lastError = 0;
    bool parametersModified = false;
    std::atomic<bool> aborted{false};
    std::vector<std::string> registrationErrors;
    std::string fetchError;  // why the last failed GetAlternateFrame failed
    int alternateFetches = 0;  // pictures the effect fetched through GetAlternateFrame

    // Helpers shared by the services and the driver.
    Timeline Resolved() const;
    double TimeOfFrame(int frame) const;
    Value ValueAt(const avxParamData& p, double time) const;
    void SetValueAtTime(avxParamData& p, double time, const Value& v);
    void InsertKey(double time);
    void SyncKeys(avxParamData& p);
    void WriteStorage(double time);
    void PreparePass(Pass& pass, int frame, int field, Picture* frameOutput = nullptr);
    bool FetchFrame(int input, int frame, int field, uint8_t* dst, int width, int height,
                    int rowBytes);
    void Print(const std::string& text);
    avxParamData* Find(const std::string& address) const;
};

// Values read from and written to a storage field by its declared size.
Value ReadStorage(const avxParamData& p);
void WriteStorageField(const avxParamData& p, const Value& v);
bool StorageSizeFits(int kind, int size);

// Helpers for avxImage objects over host pictures.
avxFormat RGBFormat();

}  // namespace avxhost
