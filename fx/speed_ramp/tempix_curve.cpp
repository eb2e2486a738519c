// The instance side of the speed curve: key records from the host's keys,
// the play order written back, the curve and the mapping of rendered units.
#include <algorithm>
#include <vector>

#include "tempix.h"
#include "truncate.h"

namespace {

// Returns null unless the key names a number parameter, and every caller treats null as a missing
// parameter.
avxPNumber* FindNumber(avxInstance_v1& instance, const char* key) {
    avxParameter* p = instance.FindParameter(key);
    if (p == nullptr || p->GetKind() != avxKindNumber) return nullptr;
    return static_cast<avxPNumber*>(p);
}

// All key times of the parameter in ascending order, empty for null; records are matched to keys
// by their position in this order.
std::vector<double> KeyTimes(avxParameter* p) {
    std::vector<double> times;
    if (p == nullptr) return times;
    for (int32_t i = 0; i < p->GetNumKeys(); i++) times.push_back(p->GetKeyTime(i));
    std::stable_sort(times.begin(), times.end());
    return times;
}

}  // namespace

// One record per key of the hidden "order" parameter, numbered 1 .. n-1 in time order with the
// last key given 0; three keys give orders 1, 2 and 0. RefreshKeyRecords then replaces these
// values with the stored ones.
void Tempix::RebuildKeyRecords() {
    mKeys.clear();
    std::vector<double> times = KeyTimes(FindNumber(*this, "order"));
    for (size_t i = 0; i < times.size(); i++) {
        TempixKeyRecord r;
        r.time = times[i];
        r.order = i + 1 < times.size() ? static_cast<int32_t>(i + 1) : 0;
        mKeys.push_back(r);
    }
    RefreshKeyRecords();
}

void Tempix::RefreshKeyRecords() {
    avxPNumber* speed = FindNumber(*this, "speed");
    avxPNumber* strobe = FindNumber(*this, "strobe");
    avxPNumber* hold = FindNumber(*this, "hold");
    avxPNumber* order = FindNumber(*this, "order");
    // Values are copied only when the speed parameter has exactly as many keys as there are
    // records, since record i is paired with the i-th speed key by time; otherwise the records
    // keep their times and orders.
    if (speed != nullptr && speed->GetNumKeys() >= 1 &&
        static_cast<size_t>(speed->GetNumKeys()) == mKeys.size()) {
        std::vector<double> times = KeyTimes(speed);
        for (size_t i = 0; i < mKeys.size(); i++) {
            const double t = times[i];
            TempixKeyRecord& r = mKeys[i];
            r.time = t;
            r.speed = speed->GetValue(t);
            if (strobe != nullptr) r.strobe = strobe->GetValue(t);
            if (hold != nullptr) r.hold = hold->GetValue(t);
            if (order != nullptr) r.order = TruncateToInt(order->GetValue(t));
        }
    }
    NormaliseOrders(mKeys);
}

// Record i is paired with the i-th order key by time, and only values that differ are written; the
// result tells the caller whether any stored parameter changed.
bool Tempix::WriteBackOrder() {
    avxPNumber* order = FindNumber(*this, "order");
    if (order == nullptr) return false;
    std::vector<double> times = KeyTimes(order);
    bool changed = false;
    for (size_t i = 0; i < mKeys.size() && i < times.size(); i++) {
        if (mKeys[i].order != TruncateToInt(order->GetValue(times[i]))) {
            order->SetValue(times[i], mKeys[i].order);
            changed = true;
        }
    }
    return changed;
}

int32_t Tempix::UnitCount() {
    // Computed in 64 bits so that doubling a large frame count cannot overflow; 100 interlaced
    // frames give 200 units, and the result is capped at 0x3fffffff.
    int64_t units = static_cast<int64_t>(GetTotalFrames()) * UnitsPerFrame();
    if (units < 0) return 0;
    return units > 0x3fffffff ? 0x3fffffff : static_cast<int32_t>(units);
}

void Tempix::ComputeCurve() {
    avxPNumber* speed = FindNumber(*this, "speed");
    avxPNumber* strobe = FindNumber(*this, "strobe");
    avxPNumber* hold = FindNumber(*this, "hold");
    // Without all three parameters mCurve keeps its previous contents.
    if (speed == nullptr || strobe == nullptr || hold == nullptr) return;
    const int32_t units = UnitCount();
    std::vector<TempixPathPoint> path;
    // Keys are gathered by asking for play order 1, 2, 3 and so on until no record has the next
    // order, so a gap in the numbering ends the path there.
    for (int32_t k = 1;; k++) {
        int32_t index = FindRecordByOrder(mKeys, k);
        if (index < 0) break;
        const double t = mKeys[index].time;
        TempixPathPoint point;
        // The 0.01 keeps a product such as 98.9999 from truncating to 98; with 200 units a key at
        // t = 0.5 gives 199 * 0.5 + 0.01, which is key position 99.
        point.position = TruncateToInt((units - 1) * t + 0.01);
        // Percent to source units per output unit: 100 becomes 1.0.
        point.speed = speed->GetValue(t) * 0.01;
        point.strobe = TruncateToInt(strobe->GetValue(t));
        // Bounded so that counting a hold down can never overflow.
        point.hold = std::max(-1000000000, std::min(1000000000, TruncateToInt(hold->GetValue(t))));
        path.push_back(point);
    }
    ::ComputeCurve(path, units, mAfterEnd, mCurve);
}

int32_t Tempix::CurrentUnit() {
    const int32_t frame = GetCurrentFrame();
    if (mProgressive) return frame;
    int32_t field = GetField();
    // When the host asks for both fields, the field captured at the start of Execute decides which
    // one is shown.
    if (field == avxFieldBoth) field = mField;
    const int32_t dominance = GetFieldDominance();
    const bool other = (field == avxFieldOdd || field == avxFieldEven) && field != dominance;
    // The dominant field is the even unit and the other field the odd one, so the second field of
    // frame 10 is unit 21.
    return 2 * frame + (other ? 1 : 0);
}

TempixMappingSetup Tempix::MappingSetup() {
    TempixMappingSetup s;
    s.progressive = mProgressive;
    s.units = UnitCount();
    s.inputMode = mInputMode;
    s.outputMode = mOutputMode;
    s.deinterlace = mDeinterlace;
    s.overLimits = mOverLimits;
    s.inputPhase = mInputPhase;
    s.outputPhase = mOutputPhase;
    return s;
}

TempixSourcePosition Tempix::SourcePositionAt(int32_t frame, int32_t selector) {
    TempixSourcePosition source = ::SourcePositionAt(mCurve, MappingSetup(), frame, selector);
    // The overlay's current readings change only when a picture was found, so they keep showing
    // the last position that had one.
    if (source.picture) {
        mCurrentPosition = source.position;
        mCurrentSpeed = source.speed;
        mCurrentStrobe = source.strobeLength;
    }
    return source;
}
