/*
 * Turns a mapped source position into the plan of one output picture: the source fields that make
 * it up, and the weight of each. BuildPlan first picks a field f0 for the conversion case. When
 * blending, it also picks a second field f1 and a fraction f. It then pushes one of three things:
 * a single full-weight entry, the two fields of one frame at half weight each, or f0 and f1
 * weighted 1 - f and f. Entries of the other parity are marked for interpolation, unless
 * deinterlacing is off. fieldIndex keeps f0.
 */
#include "output_plan.h"

#include <cmath>

#include "conversion.h"
#include "field_index.h"
#include "truncate.h"

namespace {

// True when a field of that index has the other parity than the rendered one.
bool OtherParity(int32_t field, int32_t selector) {
    // An even field is the other parity only when the other field is rendered; an odd field is the
    // other parity for any other selector. So field 3 with kSelectDominant gives true.
    bool odd = field % 2 != 0;
    return (!odd && selector == kSelectOther) || (odd && selector != kSelectOther);
}

TempixPlanEntry Entry(int32_t field, double level, bool interp) {
    TempixPlanEntry e;
    // For example, field 5 gives frame 2, second field, and field -3 gives frame -1, also marked
    // second because -3 % 2 is -1.
    e.frame = field / 2;  // toward zero
    e.second = field % 2 != 0;
    e.level = level;
    e.interp = interp;
    return e;
}

}  // namespace

void BuildPlan(const TempixSourcePosition& source, const TempixPlanSetup& s, TempixPlan& plan) {
    plan.Clear();
    // Positions of progressive video count frames; the cases below count
    // fields, two to a frame.
    const double scale = s.progressive ? 2.0 : 1.0;
    // A progressive position of 3.0 frames becomes field 6.0.
    const double p = source.position * scale;
    const double next = source.nextSample * scale;
    const int32_t pIn = PhaseIndex(s.inputPhase);

    // Strobe blending mixes toward the strobe's next sample; the weight of that sample grows as
    // the countdown falls. With length 4 and countdown 1, f is 0.75.
    const bool strobeBlend = s.blending && source.strobeLength >= 2;
    const bool fractionBlend = s.blending && !strobeBlend;
    const bool blend = strobeBlend || fractionBlend;
    double f = strobeBlend
                   ? static_cast<double>(source.strobeLength - source.strobeCountdown) / source.strobeLength
                   : 0.0;

    int32_t f0 = 0, f1 = 0;
    bool pairBlend = false;  // both fields of one frame at half weight each
    bool canBlend = true;
    switch (s.conversion) {
        case 0:
        case 1:
            f0 = FieldIndexOf(p, 0);
            if (strobeBlend) f1 = FieldIndexOf(next, 0);
            if (fractionBlend) {
                // Blends the next field by how far p lies past f0. If f0 is 6 for p = 6.3, field 7
                // gets weight 0.3.
                f1 = f0 + 1;
                f = p - f0;
            }
            break;
        case 2:
            f0 = FieldIndexOf(p, 1);
            if (strobeBlend) f1 = FieldIndexOf(next, 1);
            if (fractionBlend) {
                // Cases 2 to 4 blend with the field two on, which has the same parity, so the
                // distance is halved to stay a fraction of that step.
                f1 = f0 + 2;
                f = (p - f0) * 0.5;
            }
            break;
        case 3:
            f0 = FieldIndexOf(p, 2);
            if (strobeBlend) f1 = FieldIndexOf(next, 2);
            if (fractionBlend) {
                f1 = f0 + 2;
                f = (p - FieldIndexOf(p, 1)) * 0.5;
            }
            break;
        case 4:
            f0 = FieldIndexOf(p, 1) + (s.selector == kSelectOther ? 1 : 0);
            if (strobeBlend) f1 = FieldIndexOf(next, 2);
            if (fractionBlend) {
                f1 = f0 + 2;
                f = std::fabs(p - FieldIndexOf(p, 1)) * 0.5;
            }
            break;
        case 5:
            f0 = NearestFieldOf(p, 0);
            pairBlend = true;
            break;
        case 6:
            f0 = NearestFieldOf(p, 0);
            if (f0 % 2 == 0 && s.selector == kSelectOther) f0 += 1;
            else if (f0 % 2 != 0 && s.selector == kSelectDominant) f0 -= 1;
            pairBlend = true;
            break;
        case 7:
            f0 = NearestFieldOf(p, 0);
            if (f0 % 2 == 0 && s.inputMode == kInputDuplicateF2) f0 += 1;
            else if (f0 % 2 != 0 && s.inputMode == kInputDuplicateF1) f0 -= 1;
            pairBlend = true;
            break;
        case 8: {
            // Phase indices 1 and 3 shift the film frame by one. For p = 10 and index 0, this
            // gives 4.
            int32_t film = TruncateToInt(p * 0.4 + 0.5) + ((pIn == 1 || pIn == 3) ? 1 : 0);
            f0 = SourceFieldOfFilm(film, pIn, s.selector);
            canBlend = false;
            break;
        }
        case 9:
            f0 = InterlacedFieldOf32(p, pIn, s.selector);
            canBlend = false;
            break;
        case 10:
            f0 = SourceFieldOfFilm(p * 0.4, pIn, s.selector);
            canBlend = false;
            break;
        default:
            f0 = FieldIndexOf(p, 0);
            break;
    }

    // Only these cases mark entries by parity. Cases 1 and 4 set their own flags in the weighted
    // blend, and any other case never interpolates.
    const bool parityRule = s.conversion == 0 || s.conversion == 2 || s.conversion == 3 ||
                            s.conversion == 5;
    auto interpOf = [&](int32_t field) { return parityRule && OtherParity(field, s.selector); };

    if (!blend || !canBlend) {
        plan.entries.push_back(Entry(f0, 1.0, interpOf(f0)));
    } else if (pairBlend) {
        // Rounds down to the frame's first field, also below zero. f0 = 7 gives fields 6 and 7,
        // and f0 = -1 gives fields -2 and -1.
        int32_t even = f0 - FloorMod(f0, 2);
        plan.entries.push_back(Entry(even, 0.5, false));
        plan.entries.push_back(Entry(even + 1, 0.5, false));
    } else {
        // The 0.01 that snaps a position onto a field can put the fraction a
        // hair below 0; weights stay within 0 .. 1 so that a white picture
        // does not wrap to black in the sum.
        if (f < 0.0) f = 0.0;
        if (f > 1.0) f = 1.0;
        bool first = interpOf(f0), second = interpOf(f1);
        if (s.conversion == 1) {
            // TapeSim: the heavier picture is the one left unshifted.
            first = f >= 0.5;
            second = f < 0.5;
        } else if (s.conversion == 4) {
            // In case 4 both fields are interpolated under fraction blending and neither under
            // strobe blending.
            first = second = fractionBlend;
        }
        plan.entries.push_back(Entry(f0, 1.0 - f, first));
        plan.entries.push_back(Entry(f1, f, second));
    }

    if (s.deinterlace == kDeinterlaceNone)
        for (auto& e : plan.entries) e.interp = false;
    // Stays f0 even when the pair blend starts at the even field below it.
    plan.fieldIndex = f0;
}
