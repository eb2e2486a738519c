// The parameter objects effects make and the keyframed values behind them.
#include <cmath>
#include <cstring>

#include "host_state.h"

using avxhost::Value;

namespace {

// New data starts with no host, and a null label or key becomes an empty string. The storage
// pointer is kept as given, and its size is not checked here.
avxParamData* MakeData(int kind, const char* label, const char* key, void* storage, int size) {
    auto* d = new avxParamData();
    d->kind = kind;
    d->label = label ? label : "";
    d->key = key ? key : "";
    d->storage = storage;
    d->size = size;
    return d;
}

// Links both ways: the parameter holds d, and d->object points back to the parameter. The
// parameter's destructor deletes d, so the data lives exactly as long as its parameter.
template <class T>
T* Make(avxParamData* d) {
    T* p = new T(d);
    d->object = p;
    return p;
}

// Once the parameter is registered (host set), the value comes from the host's keyframes at
// `time`. Before that the time is ignored and the effect's storage field is read directly.
Value Current(const avxParamData* d, double time) {
    if (d->host != nullptr) return d->host->ValueAt(*d, time);
    return avxhost::ReadStorage(*d);  // not registered yet: its storage is its value
}

// Before registration a set writes straight to storage and ignores the time, so no key is made.
void Set(avxParamData* d, double time, const Value& v) {
    if (d->host != nullptr) d->host->SetValueAtTime(*d, time, v);
    else avxhost::WriteStorageField(*d, v);
}

}  // namespace

// Keys.
avxParamKey::avxParamKey(avxParameter* parameter, int32_t index)
    : mParameter(parameter), mIndex(index) {}

// An unregistered parameter or an index outside the host's keyTimes gives 0.0, the same result as
// a real key at time zero.
double avxParamKey::GetTime() const {
    avxParamData* d = mParameter->Data();
    if (d->host == nullptr || mIndex < 0 || mIndex >= static_cast<int>(d->host->keyTimes.size()))
        return 0.0;
    return d->host->keyTimes[mIndex];
}

// A key is active only when the data's activeKey holds this key's index.
bool avxParamKey::IsActive() const { return mParameter->Data()->activeKey == mIndex; }

// Parameters.
avxParameter::avxParameter(avxParamData* data) : mData(data) {}
// The parameter owns its data, so no pointer to the data may be used after the parameter is
// destroyed.
avxParameter::~avxParameter() { delete mData; }

int32_t avxParameter::GetKind() const { return mData->kind; }
const char* avxParameter::GetLabel() const { return mData->label.c_str(); }
const char* avxParameter::GetParamKey() const { return mData->key.c_str(); }

// Without a host there are no keys.
int32_t avxParameter::GetNumKeys() const {
    return mData->host ? static_cast<int32_t>(mData->host->keyTimes.size()) : 0;
}

// SyncKeys runs before mData->keys is indexed so that the key objects match the host's current
// keys. The returned key is owned by the data's keys vector.
avxParamKey* avxParameter::GetKey(int32_t index) {
    if (mData->host == nullptr) return nullptr;
    mData->host->SyncKeys(*mData);
    if (index < 0 || index >= static_cast<int32_t>(mData->keys.size())) return nullptr;
    return mData->keys[index].get();
}

double avxParameter::GetKeyTime(int32_t index) const {
    if (mData->host == nullptr || index < 0 ||
        index >= static_cast<int32_t>(mData->host->keyTimes.size()))
        return 0.0;
    return mData->host->keyTimes[index];
}

// Copies one key's value onto another by position in values, after syncing. With 3 values, copying
// from key 2 to key 0 sets values[0] = values[2], while a target index of 3 returns false.
bool avxParameter::CopyValue(const avxParamKey* from, avxParamKey* to) {
    if (from == nullptr || to == nullptr || mData->host == nullptr) return false;
    mData->host->SyncKeys(*mData);
    int n = static_cast<int>(mData->values.size());
    int a = from->GetIndex(), b = to->GetIndex();
    if (a < 0 || a >= n || b < 0 || b >= n) return false;
    mData->values[b] = mData->values[a];
    return true;
}

bool avxParameter::IsTouched() const { return mData->touched; }
// Any nonzero `hidden` counts as hidden.
void avxParameter::SetHidden(int32_t hidden) { mData->hidden = hidden != 0; }

// Factories.
avxPGroup* avxPGroup::New(const char* label, const char* key, int32_t flag) {
    // A group holds no value: it has no storage and a size of zero.
    avxParamData* d = MakeData(avxKindGroup, label, key, nullptr, 0);
    d->flag = flag;
    return Make<avxPGroup>(d);
}

avxPNumber* avxPNumber::New(const char* label, const char* key, void* storage, int32_t size,
                            double minimum, double maximum, double increment,
                            int32_t numberType, int32_t flag) {
    avxParamData* d = MakeData(avxKindNumber, label, key, storage, size);
    d->minimum = minimum;
    d->maximum = maximum;
    d->increment = increment;
    d->numberType = numberType;
    d->flag = flag;
    return Make<avxPNumber>(d);
}

avxPNumber* avxPNumber::New(const char* label, const char* key, void* storage, int32_t size,
                            double minimum, double maximum, double increment,
                            int32_t numberType, int32_t flag, int32_t widget) {
    // Builds through the nine-argument factory, then sets the widget on the same data.
    avxPNumber* p = New(label, key, storage, size, minimum, maximum, increment, numberType, flag);
    p->Data()->widget = widget;
    return p;
}

avxPList* avxPList::New(const char* label, const char* key, void* storage, int32_t size,
                        const char* const* entries, int32_t listType) {
    avxParamData* d = MakeData(avxKindList, label, key, storage, size);
    d->listType = listType;
    // Entries are read up to the first null pointer or empty string, so {"A", "B", "", "C"} gives
    // two items. A null array gives an empty list.
    for (int i = 0; entries != nullptr && entries[i] != nullptr && entries[i][0] != 0; i++)
        d->items.emplace_back(entries[i]);
    return Make<avxPList>(d);
}

avxPBoolean* avxPBoolean::New(const char* label, const char* key, void* storage, int32_t size) {
    return Make<avxPBoolean>(MakeData(avxKindBoolean, label, key, storage, size));
}

avxPGroupEnable* avxPGroupEnable::New(const char* label, const char* key, void* storage,
                                      int32_t size) {
    return Make<avxPGroupEnable>(MakeData(avxKindGroupEnable, label, key, storage, size));
}

avxPString* avxPString::New(const char* label, const char* key, void* storage, int32_t size,
                            int32_t stringType) {
    avxParamData* d = MakeData(avxKindString, label, key, storage, size);
    d->stringType = stringType;
    return Make<avxPString>(d);
}

avxPColorRGB* avxPColorRGB::New(const char* label, const char* key, void* storage, int32_t size) {
    return Make<avxPColorRGB>(MakeData(avxKindColorRGB, label, key, storage, size));
}

avxPRect2D* avxPRect2D::New(const char* label, const char* key, void* storage, int32_t size) {
    return Make<avxPRect2D>(MakeData(avxKindRect2D, label, key, storage, size));
}

// Typed values.
double avxPNumber::GetValue(double time) const { return Current(mData, time).v[0]; }
// Any number is accepted; the minimum, maximum and increment are not applied here.
bool avxPNumber::SetValue(double time, double value) {
    Set(mData, time, Value::Number(value));
    return true;
}

// The stored number is truncated to an index.
int32_t avxPList::GetValue(double time) const {
    return static_cast<int32_t>(Current(mData, time).v[0]);
}
bool avxPList::SetValue(double time, int32_t value) {
    // A negative index always fails. The upper bound applies only when the list has items: with 3
    // items, 2 passes and 3 fails, while a list with no entries accepts any non-negative index.
    if (value < 0 || (!mData->items.empty() && value >= static_cast<int32_t>(mData->items.size())))
        return false;
    Set(mData, time, Value::List(value));
    return true;
}

bool avxPBoolean::GetValue(double time) const { return Current(mData, time).v[0] != 0; }
bool avxPBoolean::SetValue(double time, bool value) {
    Set(mData, time, Value::Flag(value));
    return true;
}

// Copies at most size - 1 bytes and always terminates, so "hello" with a size of 4 gives "hel". A
// null buffer or a size of 0 returns false and writes nothing.
bool avxPString::GetValue(double time, char* text, int32_t size) const {
    if (text == nullptr || size <= 0) return false;
    Value v = Current(mData, time);
    size_t n = std::min(v.text.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, v.text.data(), n);
    text[n] = 0;
    return true;
}
bool avxPString::SetValue(double time, const char* text) {
    if (text == nullptr) return false;
    Set(mData, time, Value::String(text));
    return true;
}

// Reads the first three slots of the value, so rgb must have room for three doubles.
bool avxPColorRGB::GetValue(double time, double rgb[3]) const {
    Value v = Current(mData, time);
    for (int i = 0; i < 3; i++) rgb[i] = v.v[i];
    return true;
}
bool avxPColorRGB::SetValue(double time, const double rgb[3]) {
    Set(mData, time, Value::Colour(rgb[0], rgb[1], rgb[2]));
    return true;
}

// Fills the four slots in the order x1, y1, x2, y2, as Value::Rect stores them.
bool avxPRect2D::GetValue(double time, double rect[4]) const {
    Value v = Current(mData, time);
    for (int i = 0; i < 4; i++) rect[i] = v.v[i];
    return true;
}
bool avxPRect2D::SetValue(double time, const double rect[4]) {
    Set(mData, time, Value::Rect(rect[0], rect[1], rect[2], rect[3]));
    return true;
}
