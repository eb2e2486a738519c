// The host's state behind an effect: timeline, keyframed values, storage
// fields and the pictures of each Execute.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host_state.h"

namespace avxhost {

avxFormat RGBFormat() { return {avxColorspaceRGB, 8, 6}; }

Timeline HostState::Resolved() const {
    Timeline t = timeline;
    const Clip* first = nullptr;
    for (const auto& c : clips)
        if (c) {
            first = c.get();
            break;
        }
    if (first != nullptr) {
        if (t.length <= 0) t.length = first->FrameCount();
        if (t.width <= 0) t.width = first->Width();
        if (t.height <= 0) t.height = first->Height();
        if (t.rate.num <= 0 || t.rate.den <= 0) t.rate = first->Rate();
    }
    if (t.rate.num <= 0 || t.rate.den <= 0) t.rate = {25, 1};
    return t;
}

double HostState::TimeOfFrame(int frame) const {
    int length = Resolved().length;
    if (length <= 1) return 0.0;
    return static_cast<double>(frame) / (length - 1);
}

// Keys closer than this share a time.
static constexpr double kSameTime = 1e-9;

Value HostState::ValueAt(const avxParamData& p, double time) const {
    const size_t n = keyTimes.size();
    if (n == 0 || p.values.size() != n) return p.constant;
    // The last key at or before the time.
    size_t i = 0;
    while (i + 1 < n && keyTimes[i + 1] <= time + kSameTime) i++;
    if (time < keyTimes[0]) return p.values[0];
    if (p.kind != avxKindNumber || i + 1 >= n) return p.values[i];
    double t0 = keyTimes[i], t1 = keyTimes[i + 1];
    if (t1 - t0 <= kSameTime) return p.values[i + 1];
    double f = (time - t0) / (t1 - t0);
    Value v = p.values[i];
    v.v[0] = p.values[i].v[0] + f * (p.values[i + 1].v[0] - p.values[i].v[0]);
    return v;
}

void HostState::InsertKey(double time) {
    size_t at = 0;
    while (at < keyTimes.size() && keyTimes[at] <= time) at++;
    // Every parameter keeps its value at the new key's time.
    std::vector<Value> here;
    for (const auto& p : parameters) here.push_back(ValueAt(*p->Data(), time));
    keyTimes.insert(keyTimes.begin() + static_cast<long>(at), time);
    for (size_t i = 0; i < parameters.size(); i++) {
        avxParamData& d = *parameters[i]->Data();
        d.values.insert(d.values.begin() + static_cast<long>(at), here[i]);
        d.keys.clear();
    }
}

void HostState::SetValueAtTime(avxParamData& p, double time, const Value& v) {
    if (keyTimes.empty()) {
        p.constant = v;
        return;
    }
    bool found = false;
    for (size_t k = 0; k < keyTimes.size(); k++)
        if (std::fabs(keyTimes[k] - time) <= kSameTime) {
            p.values[k] = v;
            found = true;
        }
    if (!found) {
        InsertKey(time);
        SetValueAtTime(p, time, v);
    }
}

void HostState::SyncKeys(avxParamData& p) {
    if (p.keys.size() == keyTimes.size()) return;
    p.keys.clear();
    for (size_t k = 0; k < keyTimes.size(); k++)
        p.keys.push_back(std::make_unique<avxParamKey>(p.object, static_cast<int32_t>(k)));
}

void HostState::WriteStorage(double time) {
    for (const auto& p : parameters) {
        avxParamData& d = *p->Data();
        if (d.kind != avxKindGroup) WriteStorageField(d, ValueAt(d, time));
    }
}

avxParamData* HostState::Find(const std::string& address) const {
    for (const auto& p : parameters)
        if (p->Data()->address == address) return p->Data();
    // A repeated key alone names its first occurrence.
    for (const auto& p : parameters)
        if (p->Data()->key == address) return p->Data();
    return nullptr;
}

void HostState::Print(const std::string& text) {
    console.push_back(text);
    if (consoleSink) consoleSink(text);
}

// Copies a frame or one field of it into the destination, the common area of both.
static void CopyRows(const Picture& src, int field, uint8_t* dst, int width, int height,
                     int rowBytes) {
    int first = field == avxFieldBoth ? 0 : field;
    int step = field == avxFieldBoth ? 1 : 2;
    int rows = field == avxFieldBoth ? src.height : FieldHeight(src.height, field);
    rows = std::min(rows, height);
    size_t bytes = static_cast<size_t>(std::min(width, src.width)) * 4;
    for (int y = 0; y < rows; y++)
        std::memcpy(dst + static_cast<intptr_t>(y) * rowBytes, src.Row(first + y * step), bytes);
}

bool HostState::FetchFrame(int input, int frame, int field, uint8_t* dst, int width, int height,
                           int rowBytes) {
    Timeline t = Resolved();
    if (input < 0 || input >= static_cast<int>(clips.size()) || !clips[input]) return false;
    if (frame < 0 || frame >= t.length) return false;
    if (field < avxFieldOdd || field > avxFieldBoth) return false;
    if (dst == nullptr || width <= 0 || height <= 0 || rowBytes < width * 4) return false;
    Clip& clip = *clips[input];
    if (frame >= clip.FrameCount()) {
        // Past the end of a shorter clip the track is empty: black.
        for (int y = 0; y < height; y++)
            std::memset(dst + static_cast<intptr_t>(y) * rowBytes, 0, static_cast<size_t>(width) * 4);
        return true;
    }
    std::shared_ptr<const Picture> picture = clip.Frame(frame);
    CopyRows(*picture, field, dst, width, height, rowBytes);
    return true;
}

void HostState::PreparePass(Pass& p, int frame, int field, Picture* frameOutput) {
    Timeline t = Resolved();
    p.frame = frame;
    p.field = field;
    int h = field == avxFieldBoth ? t.height : FieldHeight(t.height, field);
    // Pictures are kept from one call to the next: fresh frame-sized memory
    // every field costs more in page faults than the copy itself.
    p.inputPictures.resize(clips.size());
    p.inputs.clear();
    p.inputs.resize(clips.size());
    for (size_t i = 0; i < clips.size(); i++) {
        if (!clips[i]) continue;
        Picture& pic = p.inputPictures[i];
        if (pic.width != t.width || pic.height != h) pic = Picture(t.width, h);
        FetchFrame(static_cast<int>(i), frame, field, pic.pixels.data(), pic.width, pic.height,
                   static_cast<int>(pic.RowBytes()));
        p.inputs[i] = std::make_unique<avxImage>(pic.width, pic.height,
                                                 static_cast<int32_t>(pic.RowBytes()),
                                                 pic.pixels.data(), RGBFormat());
    }
    // A whole frame is rendered straight into the caller's picture; a field
    // into a picture of its own that is woven back afterwards.
    Picture* out = frameOutput != nullptr ? frameOutput : &p.outputPicture;
    if (out->width != t.width || out->height != h)
        *out = Picture(t.width, h);
    else
        std::fill(out->pixels.begin(), out->pixels.end(), 0);
    p.output = std::make_unique<avxImage>(out->width, out->height,
                                          static_cast<int32_t>(out->RowBytes()),
                                          out->pixels.data(), RGBFormat());
}

}  // namespace avxhost
