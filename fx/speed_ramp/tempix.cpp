// The instance: construction, parameters, the order of work of a render and
// the phases kept with the project.
#include "tempix.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "first_render.h"

// Seeds a two-key path running from time 0 to time 1, the first key at speed 100 and play order 1,
// so the records are never empty; the end key keeps the record type's defaults apart from its
// time.
Tempix::Tempix() {
    // Replaced from the parameters before first use.
    TempixKeyRecord start;
    start.time = 0.0;
    start.speed = 100;
    start.strobe = 1;
    start.hold = 0;
    start.order = 1;
    TempixKeyRecord end;
    end.time = 1.0;
    mKeys = {start, end};
}

Tempix::~Tempix() = default;

// Each parameter is bound to a member field, so the host writes user edits straight into those
// fields; the list arrays end in nullptr.
bool Tempix::DefineParameters() {
    static const char* const kInputModes[] = {"Interlaced", "Progressive", "3:2", "Duplicate F1",
                                              "Duplicate F2", nullptr};
    static const char* const kOutputModes[] = {"Interlaced", "Progressive", "3:2", nullptr};
    // These names sit in the same order as TempixAfterEnd, because the chosen index in mAfterEnd
    // goes straight to the curve as its after-end case; reordering either side changes what each
    // choice does.
    static const char* const kAfterEnd[] = {"Black", "Freeze", "Hold Speed", "Hold Curve",
                                            "Loop", "Ping-pong", nullptr};
    static const char* const kOverLimits[] = {"Black", "Freeze", "Loop", "Ping-pong", nullptr};
    static const char* const kDeinterlace[] = {"None", "TapeSim", "Interpolated", "Adaptive",
                                               nullptr};

    avxPGroup* keyframe = avxPGroup::New("Keyframe", "group", 1);
    AddParameter(keyframe);
    AddParameter(avxPNumber::New("Speed (%)", "speed", &mSpeed, 4, -10000, 10000, 10, 1, 1, 2), keyframe);
    AddParameter(avxPNumber::New("Strobe (fields)", "strobe", &mStrobe, 4, 1, 3600, 10, 1, 1, 2), keyframe);
    AddParameter(avxPNumber::New("Hold (fields)", "hold", &mHold, 4, 0, 3600, 10, 1, 1, 2), keyframe);

    avxPGroup* input = avxPGroup::New("Input", "group", 1);
    AddParameter(input);
    AddParameter(avxPList::New("Input", "inputMode", &mInputMode, 4, kInputModes, 1), input);

    avxPGroup* output = avxPGroup::New("Output", "group", 1);
    AddParameter(output);
    AddParameter(avxPList::New("Output", "outputMode", &mOutputMode, 4, kOutputModes, 1), output);

    avxPGroup* end = avxPGroup::New("End", "endGroup", 1);
    AddParameter(end);
    AddParameter(avxPList::New("After End", "afterEnd", &mAfterEnd, 4, kAfterEnd, 1), end);

    avxPGroup* limit = avxPGroup::New("Limit", "group", 1);
    AddParameter(limit);
    AddParameter(avxPList::New("Over Limits", "overLimits", &mOverLimits, 4, kOverLimits, 1), limit);

    avxPGroup* deinterlace = avxPGroup::New("De-int", "group", 1);
    AddParameter(deinterlace);
    AddParameter(avxPList::New("Deinterlace", "deinterlace", &mDeinterlace, 4, kDeinterlace, 1),
                 deinterlace);

    avxPGroup* interpolation = avxPGroup::New("Interpolation", "group", 0);
    AddParameter(interpolation);
    AddParameter(avxPBoolean::New("Enhancement", "enhance", &mEnhance, 1), interpolation);
    AddParameter(avxPBoolean::New("Interpolate All", "interpAll", &mInterpolateAll, 1), interpolation);

    avxPGroup* adaptive = avxPGroup::New("Adaptive", "adaptive", 1);
    AddParameter(adaptive);
    AddParameter(avxPBoolean::New("Show Motion", "showMotion", &mShowMotion, 1), adaptive);
    AddParameter(avxPNumber::New("Diff", "threshold", &mThreshold, 4, 0, 63, 1, 1, 0), adaptive);
    AddParameter(avxPNumber::New("Smooth", "smooth", &mSmooth, 4, 0, 32, 1, 1, 0), adaptive);

    avxPGroup* options = avxPGroup::New("Options", "options", 1);
    AddParameter(options);
    AddParameter(avxPBoolean::New("Blending", "blending", &mBlending, 1), options);
    AddParameter(avxPBoolean::New("Swap Input Fields", "reverseFields", &mSwapFields, 1), options);

    avxPGroup* display = avxPGroup::New("Display", "display", 1);
    AddParameter(display);
    AddParameter(avxPBoolean::New("Show Source", "showSource", &mShowSource, 1), display);
    AddParameter(avxPBoolean::New("Show Graph", "showGraph", &mShowGraph, 1), display);
    AddParameter(avxPBoolean::New("Show Time Code", "showTimeCode", &mShowTimeCode, 1), display);
    AddParameter(avxPString::New("Source TC Start", "timeCode", mTimeCode, sizeof mTimeCode, 0), display);

    // The hidden "order" parameter carries each key's play order: RebuildKeyRecords takes the
    // record times from its keys, and WriteBackOrder writes changed orders back into it.
    avxPNumber* order = avxPNumber::New("Order", "order", &mOrder, 4, 0, 50, 1, 1, 1);
    AddParameter(order);
    order->SetHidden(1);
    return true;
}

bool Tempix::Execute(const avxBounds*) {
    // Lines queued since the last render are printed before anything else, so they come out even
    // when this render fails.
    ClearFirstRender();
    PrintQueuedMessages();
    mField = GetField();
    mDominance = GetFieldDominance();
    mInput = ImageRef(GetInput(1));
    mOutput = ImageRef(GetOutput(0));
    mProgressive = GetVideoType() == avxVideoProgressive;
    // Phases are loaded before planning because MappingSetup passes them to the source mapping.
    LoadInstanceData();
    if (mOutput.Empty()) {
        ConsolePrintf("Tempix: the host gave no output picture\n");
        return false;
    }
    try {
        // Records come first because ComputeCurve walks them by play order; the curve must exist
        // before PlanOutput maps units onto it.
        RebuildKeyRecords();
        ComputeCurve();
        mPlan.Clear();
        // Zeroed because SourcePositionAt only updates these when a picture is found; without the
        // reset, a render with no source picture would report the previous render's values.
        mCurrentPosition = 0.0;
        mCurrentSpeed = 0.0;
        mCurrentStrobe = 0.0;
        PlanOutput(GetCurrentFrame(), true);
        return GenerateOutput(mOutput);
    } catch (const std::bad_alloc&) {
        ConsolePrintf("Tempix: out of memory at frame %d\n", GetCurrentFrame());
        return false;
    }
}

void Tempix::QueueMessage(const std::string& line) { mMessages.push_back(line); }

void Tempix::PrintQueuedMessages() {
    for (const auto& line : mMessages) {
        // Other lines go through "%s", so a '%' in the text is printed as it is rather than read
        // as a format.
        if (line.empty()) ConsolePrintf("\n");
        else ConsolePrintf("%s", line.c_str());
    }
    mMessages.clear();
}

void Tempix::SetPhases(int32_t input, int32_t output) {
    // Out-of-range phases fall back to 0, the unknown phase.
    mInputPhase = input >= 0 && input <= 5 ? input : 0;
    mOutputPhase = output >= 0 && output <= 5 ? output : 0;
}

void Tempix::LoadInstanceData() {
    int32_t size = 0;
    const void* data = GetInstanceData(&size);
    // With no block stored the phases are left as they were, not reset.
    if (data == nullptr) return;
    // Parse a bounded copy: the block is the project's, and may be anything.
    char text[64];
    // At most 63 bytes are copied and terminated; a negative size copies nothing, which then fails
    // the parse.
    size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    if (n > sizeof text - 1) n = sizeof text - 1;
    std::memcpy(text, data, n);
    text[n] = 0;
    // "%d,%d": two whole numbers and a comma, nothing else but blanks.
    char* end = nullptr;
    long input = std::strtol(text, &end, 10);
    // strtol skips leading blanks, so "3, 2" and "3,2\n" are accepted, while "3;2", ",2" or "3,2x"
    // are not. SaveInstanceData stores the terminator too, so the copy ends there.
    bool valid = end != text && *end == ',';
    long output = 0;
    if (valid) {
        const char* second = end + 1;
        output = std::strtol(second, &end, 10);
        valid = end != second;
        for (const char* c = end; valid && *c != 0; c++)
            if (!std::isspace(static_cast<unsigned char>(*c))) valid = false;
    }
    // A record that is not two phases of 0 .. 5 means nothing we can use.
    if (!valid || input < 0 || input > 5 || output < 0 || output > 5) {
        mInputPhase = 0;
        mOutputPhase = 0;
        return;
    }
    mInputPhase = static_cast<int32_t>(input);
    mOutputPhase = static_cast<int32_t>(output);
}

// Writes "input,output" with its terminating zero (length + 1), the form LoadInstanceData reads
// back; two phases of 0 .. 5 fit easily in 32 bytes.
void Tempix::SaveInstanceData() {
    char text[32];
    int length = std::snprintf(text, sizeof text, "%d,%d", mInputPhase, mOutputPhase);
    SetInstanceData(text, length + 1);
}
