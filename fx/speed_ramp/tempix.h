// The Tempix instance: one use of the speed-ramp effect. It holds the bound
// parameter fields, the key records and speed curve, the plan of the picture
// being rendered, the 3:2 phases kept with the project and the console lines
// waiting for the next render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avx.h"
#include "image_ref.h"
#include "key_records.h"
#include "output_plan.h"
#include "picture_pool.h"
#include "source_mapping.h"
#include "speed_curve.h"
#include "tempix_image.h"

class TempixFrameCache;

class Tempix : public avxInstance_v1 {
public:
    Tempix();
    ~Tempix() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    bool ShowUIWindow(const avxBounds* bounds) override;

    // The work of the host's update callback after a user edit; true when a
    // stored parameter changed.
    bool UpdateParameters();

    // Key records and the speed curve.
    void RebuildKeyRecords();
    void RefreshKeyRecords();
    bool WriteBackOrder();
    void ComputeCurve();
    int32_t UnitCount();
    int32_t UnitsPerFrame() const { return mProgressive ? 1 : 2; }
    // The unit the host is showing: a frame, or a field of an interlaced frame.
    int32_t CurrentUnit();
    TempixSourcePosition SourcePositionAt(int32_t frame, int32_t selector);

    // The plan of the rendered picture and the picture itself.
    void PlanOutput(int32_t frame, bool build);
    void BuildPlan(int32_t frame, int32_t selector, bool build);
    double SourcePositionOfUnit(int32_t unit);
    // The first source field of the picture a unit shows (frames count two
    // fields), -1 when it shows none.
    int32_t SourceFieldOfUnit(int32_t unit);
    bool GenerateOutput(const ImageRef& out);

    // 3:2 phases: 0 unknown, 1 .. 5 a phase.
    int32_t InputPhase() const { return mInputPhase; }
    int32_t OutputPhase() const { return mOutputPhase; }
    void SetPhases(int32_t input, int32_t output);
    void LoadInstanceData();
    void SaveInstanceData();
    // Looks for the repeated field of 3:2 material around the current frame;
    // true when exactly one was found, with its phase (0 .. 4) in `phase`.
    bool DetectPhase(int32_t input, int32_t* phase);
    void DetectInputPhase();
    void DetectOutputPhase();

    // Console lines printed at the start of the next render.
    void QueueMessage(const std::string& line);
    const std::vector<std::string>& QueuedMessages() const { return mMessages; }

    // What the speed graph overlay reads.
    TempixKeyRecords& KeyRecords() { return mKeys; }
    const TempixCurve& Curve() const { return mCurve; }
    const TempixPlan& Plan() const { return mPlan; }
    double CurrentSourcePosition() const { return mCurrentPosition; }
    double CurrentSpeed() const { return mCurrentSpeed; }
    double CurrentStrobeLength() const { return mCurrentStrobe; }
    TempixImagePtr MotionMask() const { return mMotionMask; }
    bool Progressive() const { return mProgressive; }
    int32_t Deinterlace() const { return mDeinterlace; }
    bool ShowSource() const { return mShowSource; }
    bool ShowGraph() const { return mShowGraph; }
    bool ShowTimeCode() const { return mShowTimeCode; }
    bool HorizontalGraph() const { return mHorizontalGraph; }
    bool ShowMotion() const { return mShowMotion; }
    const char* SourceTimeCode() const { return mTimeCode; }

private:
    TempixMappingSetup MappingSetup();
    TempixPlanSetup PlanSetup(int32_t selector) const;
    void PrintQueuedMessages();
    // The field to ask the host for: a whole frame when the host renders
    // whole frames, else the dominant field for a first field and the other
    // field for a second.
    int32_t FetchedField(bool second);
    // Line shift, interpolation or the adaptive step, by "Deinterlace".
    // `direct`, when given, is the output that the picture would be copied
    // into whole: a last step that makes new lines writes them there instead,
    // saving the copy, and null is returned.
    TempixImagePtr AlignField(TempixImagePtr picture, int32_t frame, int32_t fetchedField,
                              const ImageRef* direct);
    // The motion-adaptive step on fetched field `field` of `frame`, the
    // weave of its interpolated lines with the neighbours of the other parity.
    TempixImagePtr AdaptiveStep(TempixImagePtr field, bool fieldIsTop, int32_t frame, int32_t fetched,
                                const ImageRef* direct);

    bool mProgressive = false;
    int32_t mField = -1;
    int32_t mDominance = -1;
    TempixCurve mCurve;

    // Bound parameter fields; their values at construction are the defaults.
    int32_t mSpeed = 100;
    int32_t mStrobe = 1;
    int32_t mHold = 0;
    int32_t mInputMode = 0;
    int32_t mOutputMode = 0;
    int32_t mAfterEnd = 2;
    int32_t mOverLimits = 0;
    int32_t mDeinterlace = 3;
    int32_t mOrder = 1;
    char mTimeCode[256] = "00:00:00:00";
    bool mBlending = false;
    bool mSwapFields = false;
    bool mShowTimeCode = true;
    bool mShowSource = true;
    bool mShowGraph = true;
    bool mHorizontalGraph = false;
    bool mShowMotion = false;
    bool mEnhance = false;
    bool mInterpolateAll = false;
    int32_t mThreshold = 32;
    int32_t mSmooth = 4;

    int32_t mInputPhase = 0;
    int32_t mOutputPhase = 0;

    TempixKeyRecords mKeys;
    TempixPlan mPlan;
    double mCurrentPosition = 0.0;
    double mCurrentSpeed = 0.0;
    double mCurrentStrobe = 0.0;

    std::vector<std::string> mMessages;
    TempixImagePtr mMotionMask;
    TempixPicturePool mPictures;

    ImageRef mInput;
    ImageRef mOutput;
};
