// The instance side of output generation: which source fields make up the
// rendered picture, fetching them, bringing them onto the rendered field's
// lines and adding them into the output.
#include <string>

#include "compositing.h"
#include "conversion.h"
#include "fetch.h"
#include "field_align.h"
#include "frame_cache.h"
#include "motion_adaptive.h"
#include "tempix.h"
#include "time_code.h"

namespace {

// Label for log lines; any value other than odd or even, avxFieldBoth included, prints as Both.
const char* FieldName(int32_t field) {
    switch (field) {
        case avxFieldOdd: return "Odd";
        case avxFieldEven: return "Even";
        default: return "Both";
    }
}

}  // namespace

// Chooses which picture of the frame is rendered. Progressive sources and frame mode render whole
// frames, while interlaced and field modes render the dominant or the other field, inverted when
// mSwapFields is set. Any other field mode returns at once and leaves the plan as it was.
void Tempix::PlanOutput(int32_t frame, bool build) {
    int32_t selector;
    const int32_t mode = GetFieldMode();
    if (mProgressive || mode == avxFieldModeFrames) {
        selector = kSelectFrame;
    } else if (mode == avxFieldModeInterlaced || mode == avxFieldModeFields) {
        bool dominant = GetField() == GetFieldDominance();
        if (mSwapFields) dominant = !dominant;
        selector = dominant ? kSelectDominant : kSelectOther;
    } else {
        return;
    }
    BuildPlan(frame, selector, build);
}

// Gathers the instance settings the free BuildPlan needs, so the rendered picture and
// SourceFieldOfUnit's private plan follow the same rules.
TempixPlanSetup Tempix::PlanSetup(int32_t selector) const {
    TempixPlanSetup setup;
    setup.conversion = ChooseConversion(mInputMode, mOutputMode, mDeinterlace).number;
    setup.selector = selector;
    setup.progressive = mProgressive;
    setup.blending = mBlending;
    setup.inputMode = mInputMode;
    setup.deinterlace = mDeinterlace;
    setup.inputPhase = mInputPhase;
    return setup;
}

// With build false only the source position is looked up and mPlan stays as it is;
// SourcePositionOfUnit relies on this and reads mCurrentPosition afterwards. With build true the
// plan is cleared first, so a unit with no source picture leaves it empty and GenerateOutput
// clears the output.
void Tempix::BuildPlan(int32_t frame, int32_t selector, bool build) {
    if (build) mPlan.Clear();
    TempixSourcePosition source = SourcePositionAt(frame, selector);
    if (!source.picture || !build) return;
    ::BuildPlan(source, PlanSetup(selector), mPlan);
}

// A unit is a frame for progressive sources and a field otherwise. In an interlaced source, unit 7
// is frame 3, other field, and unit 6 is frame 3, dominant field.
double Tempix::SourcePositionOfUnit(int32_t unit) {
    if (mProgressive) BuildPlan(unit, kSelectFrame, false);
    else BuildPlan(unit / 2, unit % 2 != 0 ? kSelectOther : kSelectDominant, false);
    return mCurrentPosition;
}

// Returns the source field index the unit's plan picks, or -1 without a source picture.
// DrawTimeCode turns it into frame field / 2 with a .1 or .2 suffix.
int32_t Tempix::SourceFieldOfUnit(int32_t unit) {
    const int32_t frame = mProgressive ? unit : unit / 2;
    const int32_t selector = mProgressive ? kSelectFrame : unit % 2 != 0 ? kSelectOther : kSelectDominant;
    TempixSourcePosition source = SourcePositionAt(frame, selector);
    if (!source.picture) return -1;
    // A plan of its own: the rendered picture's plan stays as it is.
    TempixPlan plan;
    ::BuildPlan(source, PlanSetup(selector), plan);
    return plan.fieldIndex;
}

// Chooses the field to ask the host for. The first picture of a pair takes the dominance value and
// the second takes 1 - dominance, so with dominance 0 the second is field 1.
int32_t Tempix::FetchedField(bool second) {
    const int32_t field = GetField();
    // The host renders whole frames: the source is fetched whole too, so
    // that it fills the picture.
    if (field == avxFieldBoth || GetFieldMode() != avxFieldModeFields) return avxFieldBoth;
    // A progressive frame has no fields in time; take the rows being rendered.
    if (mProgressive) return field;
    const int32_t dominance = GetFieldDominance();
    return second ? 1 - dominance : dominance;
}

// Renders the plan into out. Each entry with a nonzero level is fetched, or made black beyond the
// clip, then aligned to the rendered field's lines and composited at its level. It returns false
// only when the host gives no size or no picture.
bool Tempix::GenerateOutput(const ImageRef& out) {
    if (mPlan.entries.empty()) {
        ClearPicture(out);
        return true;
    }
    // Source time in frames: interlaced positions count fields.
    ConsolePrintf("GenerateOutput(time=%g) srcTime=%g, #images=%d\n", GetTime(),
                  mCurrentPosition / UnitsPerFrame(), static_cast<int>(mPlan.entries.size()));
    // The output starts black; a first picture that is copied whole over it
    // makes clearing it first needless.
    bool cleared = false;
    const TimeCode timeCode(GetFrameRate());
    avxImage* output = GetOutput(0);
    // Without an output image, the fetch format defaults to 8-bit RGB.
    const avxFormat format = output ? output->GetFormat() : avxFormat{avxColorspaceRGB, 8, 6};
    for (size_t i = 0; i < mPlan.entries.size(); i++) {
        const TempixPlanEntry& e = mPlan.entries[i];
        std::string text;
        timeCode.Format(timeCode.PackedOf(e.frame), text);
        text += e.second ? ".2" : ".1";
        ConsolePrintf("\t#%d: frame=%d level=%g second=%d interp=%d [%s]\n", static_cast<int>(i),
                      e.frame, e.level, e.second ? 1 : 0, e.interp ? 1 : 0, text.c_str());
        // A zero-level entry would add nothing, so it is skipped before any fetch.
        if (e.level == 0.0) continue;

        const int32_t field = FetchedField(e.second);
        TempixImagePtr picture;
        // Frames before 0, or at or past the total, become zero-filled pictures of the size the
        // host reports for that field.
        if (e.frame < 0 || e.frame >= GetTotalFrames()) {
            // Outside the clip: black, without asking the host.
            int32_t w = 0, h = 0;
            if (!GetAlternateFrameSize(field, &w, &h)) {
                ConsolePrintf("Tempix: the host knows no picture size for field %d\n", field);
                return false;
            }
            picture = TempixImage::Make(w, h);
        } else {
            picture = FetchPicture(*this, 1, e.frame, field, format, &mPictures);
            if (!picture) {
                ConsolePrintf("Tempix: the host gave no picture for frame %d (%s field)\n", e.frame,
                              FieldName(field));
                return false;
            }
        }
        // At level 1, a picture at least as large as the output may be written straight into out
        // by AlignField, which then returns null. That is why no clear is done first in that case.
        const bool coversOutput = out.pixels != nullptr && e.level == 1.0 &&
                                  picture->width >= out.width && picture->height >= out.height;
        picture = AlignField(picture, e.frame, field, coversOutput ? &out : nullptr);
        // cleared is set after the first drawn entry either way, so a later entry never wipes what
        // earlier ones added.
        if (!cleared && !coversOutput) ClearPicture(out);
        cleared = true;
        // A null picture means AlignField has already written into out.
        if (picture) CompositePicture(*picture, e.level, out);
    }
    // Reached when every entry had level zero.
    if (!cleared) ClearPicture(out);
    return true;
}

// Brings a fetched picture onto the rendered field's lines. Only a field of the other parity needs
// moving, and mDeinterlace picks how: tape simulation shifts up one line when rendering the
// dominant field, interpolation rebuilds the missing lines, and the adaptive mode weaves by
// motion. When direct is given, the result may be written there and null returned.
TempixImagePtr Tempix::AlignField(TempixImagePtr picture, int32_t frame, int32_t fetched,
                                  const ImageRef* direct) {
    const int32_t rendered = GetFieldMode() == avxFieldModeFields ? GetField() : avxFieldBoth;
    const bool fields = rendered != avxFieldBoth && fetched != avxFieldBoth;
    if (fields && rendered != fetched) {
        // Whether the fetched field holds the top line decides which lines interpolation fills.
        const bool fetchedIsTop = fetched == GetFieldTopness();
        switch (mDeinterlace) {
            case kDeinterlaceTapeSim:
                if (rendered == GetFieldDominance()) ShiftUpOneLine(*picture);
                return picture;
            case kDeinterlaceInterpolated:
            case kDeinterlaceAdaptive: {
                // Plain interpolation may write straight into the output; the adaptive mode goes
                // through AdaptiveStep, which handles direct itself.
                if (mDeinterlace == kDeinterlaceInterpolated && direct) {
                    InterpolateField(*picture, fetchedIsTop, mEnhance, *direct);
                    return nullptr;
                }
                if (mDeinterlace == kDeinterlaceAdaptive)
                    return AdaptiveStep(picture, fetchedIsTop, frame, fetched, direct);
                // Otherwise a picture of the same size from mPictures receives the interpolated
                // lines.
                TempixImagePtr between = mPictures.Take(picture->width, picture->height);
                InterpolateField(*picture, fetchedIsTop, mEnhance, *between);
                return between;
            }
            default:
                return picture;
        }
    }
    // A field of the same parity needs no moving. It is smoothed in place only with interpolated
    // deinterlacing, mInterpolateAll and an interlaced source.
    if (rendered == fetched && !mProgressive && mDeinterlace == kDeinterlaceInterpolated &&
        mInterpolateAll)
        SmoothField(*picture);
    return picture;
}

// Motion-adaptive deinterlacing of one field. It compares the two other-parity fields around it in
// time and builds a mask of moving pixels. The later field is woven into still areas, and moving
// areas get interpolated lines. mMotionMask is reset first, so the overlay shows a mask only when
// this call built one.
TempixImagePtr Tempix::AdaptiveStep(TempixImagePtr field, bool fieldIsTop, int32_t frame, int32_t fetched,
                                    const ImageRef* direct) {
    mMotionMask.reset();
    const int32_t dominance = GetFieldDominance();
    const int32_t other = 1 - fetched;
    // The two fields of the rendered parity around the fetched one in time.
    const int32_t earlierFrame = fetched == dominance ? frame - 1 : frame;
    const int32_t laterFrame = fetched == dominance ? frame : frame + 1;
    ConsolePrintf("\tAdaptive: comparing frame %d.%s with %d.%s (%s is dominant)\n", earlierFrame,
                  FieldName(other), laterFrame, FieldName(other), FieldName(dominance));

    // The interpolated picture is made whole only where it is needed whole:
    // as a neighbour beyond the clip's ends, or as the result. Otherwise the
    // weave makes its lines as it goes.
    TempixImagePtr interpolated;
    // Built at most once and reused. interpolatedResult writes straight into direct only while no
    // whole picture has been needed yet.
    auto interpolate = [&]() {
        if (!interpolated) {
            interpolated = mPictures.Take(field->width, field->height);
            InterpolateField(*field, fieldIsTop, mEnhance, *interpolated);
        }
        return interpolated;
    };
    auto interpolatedResult = [&]() -> TempixImagePtr {
        if (interpolated || !direct) return interpolate();
        InterpolateField(*field, fieldIsTop, mEnhance, *direct);
        return nullptr;
    };

    TempixFrameCache cache;
    const int32_t total = GetTotalFrames();
    auto neighbour = [&](int32_t n) -> TempixImagePtr {
        // Beyond the clip, the interpolated field stands in for the missing neighbour.
        if (n < 0 || n >= total) return interpolate();
        return FetchField(*this, cache, 1, n, other, &mPictures);
    };
    TempixImagePtr earlier = neighbour(earlierFrame);
    TempixImagePtr later = neighbour(laterFrame);
    // A failed fetch falls back to pure interpolation.
    if (!earlier || !later) return interpolatedResult();

    int64_t moving = 0;
    TempixImagePtr mask = mPictures.Take(field->width, field->height, 1);
    ::MotionMask(*earlier, *later, mThreshold, *mask, &moving);
    // Stored before the motion test, so the overlay can show the mask even when the step falls
    // back to interpolation. The smoothing below changes this same shared mask.
    mMotionMask = mask;
    const int64_t pixels = static_cast<int64_t>(field->width) * field->height;
    // Example: a 720 x 288 field has 207360 pixels, so more than 62208 moving pixels means
    // interpolation only.
    if (moving > 3 * pixels / 10) return interpolatedResult();  // too much motion to weave

    // The median pass comes first; a nonzero mSmooth then dilates and blurs the mask by that
    // amount.
    MedianMask(*mask);
    if (mSmooth != 0) {
        DilateMask(*mask, mSmooth);
        BlurMask(*mask, mSmooth);
    }
    // An interpolated picture already exists when a neighbour lay beyond the clip, and it is woven
    // with the later field. Otherwise WeaveInterpolated interpolates and weaves in one pass, into
    // direct or a new picture.
    if (interpolated) {
        if (!direct) {
            WeaveByMask(*interpolated, *later, *mask);
            return interpolated;
        }
        WeaveByMask(*interpolated, *later, *mask, *direct);
        return nullptr;
    }
    TempixImagePtr woven;
    if (!direct) woven = mPictures.Take(field->width, field->height);
    WeaveInterpolated(*field, fieldIsTop, mEnhance, *later, *mask,
                      direct ? *direct : ImageRef(woven->pixels.data(), woven->width, woven->height, woven->rowBytes));
    return woven;
}
