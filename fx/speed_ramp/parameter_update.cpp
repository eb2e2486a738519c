// What the host's update callback does after a user edit: the play order is
// written back, every parameter but speed, strobe and hold is made one value
// for the whole effect, and the source time code is normalised.
#include <cstring>
#include <string>

#include "first_render.h"
#include "tempix.h"
#include "time_code.h"
#include "uniform_keys.h"

namespace {

// Parameters made uniform on a touch, in this order.
const char* const kUniformKeys[] = {
    "inputMode", "outputMode", "afterEnd", "overLimits", "deinterlace",  // lists
    "showMotion", "enhance", "interpAll",                                 // flags
    "threshold", "smooth",                                                // numbers
    "blending", "reverseFields", "showSource", "showGraph", "horzGraph", "showTimeCode",
};

bool Touched(avxParameter* p) { return p != nullptr && p->IsTouched(); }

// "1:2:3:4" becomes "00:00:12:34" read at the rate, then back to text.
std::string NormalisedTimeCode(const char* text, double rate) {
    TimeCode timeCode(rate);
    int32_t frames = timeCode.FramesOf(timeCode.Parse(text));
    // A negative count has no time code; it means the start of the day.
    if (frames < 0) frames = 0;
    std::string result;
    timeCode.Format(timeCode.PackedOf(frames), result);
    return result;
}

}  // namespace

bool Tempix::UpdateParameters() {
    bool changed = WriteBackOrder();
    const double now = GetTime();

    for (const char* key : kUniformKeys) {
        avxParameter* p = FindParameter(key);
        if (!Touched(p)) continue;
        MakeKeysUniform(p, now);
        changed = true;
    }

    avxParameter* timeCode = FindParameter("timeCode");
    if (Touched(timeCode) && timeCode->GetKind() == avxKindString) {
        auto* text = static_cast<avxPString*>(timeCode);
        MakeKeysUniform(text, now);
        char value[256];
        const int32_t keys = text->GetNumKeys();
        text->GetValue(keys > 0 ? text->GetKeyTime(0) : now, value, sizeof value);
        const std::string normalised = NormalisedTimeCode(value, GetFrameRate());
        for (int32_t i = 0; i < keys; i++) text->SetValue(text->GetKeyTime(i), normalised.c_str());
        if (keys == 0) text->SetValue(now, normalised.c_str());
        changed = true;
    }

    if (Touched(FindParameter("speed")) || Touched(FindParameter("strobe")) ||
        Touched(FindParameter("hold"))) {
        RefreshKeyRecords();
        return true;
    }
    return changed;
}

// The host calls this after every user edit of a parameter.
bool TempixUpdateParams(avxInstance_v1* instance) {
    auto* tempix = dynamic_cast<Tempix*>(instance);
    if (tempix == nullptr) return false;
    if (FirstRenderPending()) return true;
    return tempix->UpdateParameters();
}
