// The Gratix instance: parameters, and the render of one frame or field,
// which blanks the output, places each display and hands it to the
// accumulator.
#include "wavefx.h"

#include <algorithm>

#include "sfxwaveform.h"

namespace {

// Display choices for the quarter lists, in the order of WaveFXDisplay so that a list index is the
// enum value; the null pointer ends the list, and "None" is index 8.
const char* const kDisplays[] = {"Y Waveform",    "YC Waveform",     "Vectorscope", "RGB Parade", "RGB Histogram",
                                 "YCbCr Parade",  "YCbCr Histogram", "Image",       "None",       nullptr};
// The main list stops after the histograms, so the single display can never be the reduced picture
// or "None".
const char* const kMainDisplays[] = {"Y Waveform",   "YC Waveform",     "Vectorscope", "RGB Parade", "RGB Histogram",
                                     "YCbCr Parade", "YCbCr Histogram", nullptr};
// Index 0 is the main list and 1 to 4 the quarters; kNames gives each the host key of the same
// index.
const char* const kLabels[5] = {"Main", "Top L", "Top R", "Bot L", "Bot R"};
const char* const kNames[5] = {"method0", "method1", "method2", "method3", "method4"};

// The safe-colour percentages of the video range as normalised levels.
float PercentLevel(int32_t percent) { return (static_cast<float>(percent) / 100.0f * 219.0f + 16.0f) / 255.0f; }

}  // namespace

WaveFX::WaveFX(int32_t kind) : mKind(kind) {}
WaveFX::~WaveFX() = default;

bool WaveFX::HasEffect() { return true; }

// Each parameter is bound to the member whose address it gets, and Execute reads those members.
// Members not registered here (steps, plot mode, histogram layout, legal range, 100% targets) keep
// their defaults from the header.
bool WaveFX::DefineParameters() {
    avxPGroup* main = avxPGroup::New("Main", "main", 1);
    AddParameter(main);
    AddParameter(avxPList::New(kLabels[0], kNames[0], &mMain, 4, kMainDisplays, 0), main);

    avxPGroup* quad = avxPGroup::New("Quad", "quad", 1);
    AddParameter(quad);
    // The group's enable switch drives mQuad, which chooses between the single display and the
    // four quarters.
    AddParameter(avxPGroupEnable::New("Quad", "quadenable", &mQuad, 1), quad);
    for (int i = 0; i < 4; i++)
        AddParameter(avxPList::New(kLabels[i + 1], kNames[i + 1], &mQuarter[i], 4, kDisplays, 0), quad);

    avxPGroup* view = avxPGroup::New("View", "view", 1);
    AddParameter(view);
    AddParameter(avxPNumber::New("Intensity", "signalbrightness", &mIntensity, 4, 0, 100, 0, 1, 1), view);
    AddParameter(avxPNumber::New("Scale", "formbrightness", &mScale, 4, 0, 100, 0, 1, 1), view);
    AddParameter(avxPBoolean::New("Setup 7.5 IRE", "setup", &mSetup, 1), view);
    AddParameter(avxPBoolean::New("True Color", "truecolor", &mTrueColor, 1), view);
    AddParameter(avxPBoolean::New("Background", "background", &mBackground, 1), view);

    avxPGroup* safe = avxPGroup::New("Safe Color Warning", "safecolorwarning", 0);
    AddParameter(safe);
    // The safe-colour percentages are of the 16 to 235 range and go through PercentLevel; a YC
    // high of 110 becomes (1.1 * 219 + 16) / 255, about 1.007, just above full code.
    AddParameter(avxPNumber::New("YC high %", "ychigh", &mYCHigh, 4, 100, 136, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("YC low %", "yclow", &mYCLow, 4, -43, 0, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("Y high %", "yhigh", &mYHigh, 4, 0, 109, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("Y low %", "ylow", &mYLow, 4, -9, 0, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("R high", "rhigh", &mRHigh, 4, 0, 255, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("R low", "rlow", &mRLow, 4, 0, 255, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("G high", "ghigh", &mGHigh, 4, 0, 255, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("G low", "glow", &mGLow, 4, 0, 255, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("B high", "bhigh", &mBHigh, 4, 0, 255, 0, 1, 1), safe);
    AddParameter(avxPNumber::New("B low", "blow", &mBLow, 4, 0, 255, 0, 1, 1), safe);

    avxPGroup* bounds = avxPGroup::New("Bounds", "bounds", 0);
    AddParameter(bounds);
    // Bounds are thousandths of the picture; step 3 scales them to pixels.
    AddParameter(avxPNumber::New("Left", "scanleft", &mScanLeft, 4, 0, 1000, 0, 1, 1), bounds);
    AddParameter(avxPNumber::New("Top", "scantop", &mScanTop, 4, 0, 1000, 0, 1, 1), bounds);
    AddParameter(avxPNumber::New("Width", "scanwidth", &mScanWidth, 4, 0, 1000, 0, 1, 1), bounds);
    AddParameter(avxPNumber::New("Height", "scanheight", &mScanHeight, 4, 0, 1000, 0, 1, 1), bounds);
    return true;
}

bool WaveFX::Execute(const avxBounds* b) {
    avxImage* in = GetInput(0);
    avxImage* out = GetOutput(0);
    if (b == nullptr || in == nullptr || out == nullptr) return false;

    // 1. Sizes and the input's layout.
    const int top = b->top;
    // The bounds are inclusive on both sides, hence the +1.
    int W = b->right - b->left + 1, H = b->bottom - top + 1;
    const int inW = in->GetWidth(), inH = in->GetHeight();
    // Never address past either picture, whatever the bounds say.
    W = std::min({W, inW, out->GetWidth()});
    H = std::min({H, inH - top, out->GetHeight() - top});
    const int cs = in->GetColorspace();
    const int n = in->GetNumChannels();
    // In 4:2:2 one pixel step carries two pixels, so the channel count covers s pixels.
    const int s = cs == avxColorspaceYCbCr422 ? 2 : 1;
    // An empty or unaddressable area is not an error: nothing is drawn and only an abort counts as
    // failure.
    if (W <= 0 || H <= 0 || top < 0 || n <= 0 || in->GetRowPtr(top, 0) == nullptr || out->GetRowPtr(top, 0) == nullptr)
        return !Aborted();
    // The accumulator reads and writes packed rows.
    const int rowBytes = W * n / s;
    // The accumulator walks rows as W * n / s bytes apart, so padded rows are refused; for example
    // 1920 pixels of 4:2:2 with four channels need exactly 3840 bytes a row.
    if (in->GetRowDelta(0) != rowBytes || out->GetRowDelta(0) != rowBytes) return false;
    // A channel the input lacks reports a negative offset; it is pinned to 0 so no write lands
    // before the pixel.
    auto channel = [&](int id) { return std::max(0, in->GetChannel(id)); };
    const int chR = channel(avxChannelRed), chG = channel(avxChannelGreen), chB = channel(avxChannelBlue);
    const int chY0 = channel(avxChannelY0), chY1 = channel(avxChannelY1);
    const int pixelDelta = in->GetPixelDelta(0);
    // The black code the blanking writes: 16 in legal range, else 0.
    const unsigned char k = mLegalRange ? 16 : 0;

    // 2. Each quarter starts from the input (Background, or a quarter showing
    // "None") or from black.
    const int halfW = W / 2, halfH = H / 2;
    // Quarters are halfW by halfH, so with an odd width or height the last column or row is not
    // written by this loop.
    for (int qy = 0; qy < 2; qy++)
        for (int qx = 0; qx < 2; qx++) {
            const int q = qx + 2 * qy;
            // In single mode mQuad is false, so only Background copies the input.
            const bool copy = mBackground || (mQuad && mQuarter[q] == kDisplayNone);
            for (int y = top + qy * halfH; y < top + (qy + 1) * halfH; y++) {
                // The byte offset of the right quarter follows the same n / s packing as rowBytes.
                const uint8_t* ip = in->GetRowPtr(y, 0) + (qx * halfW * n) / s;
                uint8_t* op = out->GetRowPtr(y, 0) + (qx * halfW * n) / s;
                // x advances by s because each pixelDelta step holds s pixels.
                for (int x = 0; x < halfW; x += s, ip += pixelDelta, op += pixelDelta) {
                    if (copy) {
                        std::copy(ip, ip + n, op);
                    } else if (cs == avxColorspaceYCbCr422) {
                        // Neutral chroma is 128; Cb and Cr sit at the blue and red offsets,
                        // matching the channel map passed in step 6.
                        op[chY0] = k;
                        op[chY1] = k;
                        op[chB] = 128;
                        op[chR] = 128;
                    } else {
                        op[chR] = k;
                        op[chG] = k;
                        op[chB] = k;
                    }
                }
            }
        }

    // 3. The accumulator.
    sfxWaveform<unsigned char> acc(W, H, 4);
    // Scale 0..100 becomes a graticule brightness of 0..1.
    acc.SetGraticuleBrightness(static_cast<float>(mScale) / 100.0f);
    acc.SetTargets75(true);
    acc.SetTargets100(mTargets100);
    acc.SetSetup(mSetup);
    acc.SetTrueColor(mTrueColor);
    acc.SetInputCopy(false);
    acc.SetPlotMode(mPlotMode);
    acc.SetSampleSteps(mStepX, mStepY);
    // Thousandths to pixels, widened to 64 bits for the product; a width of 500 on 1920 pixels
    // gives 960.
    acc.SetScan(static_cast<int>(static_cast<int64_t>(mScanLeft) * W / 1000),
                static_cast<int>(static_cast<int64_t>(mScanTop) * H / 1000),
                static_cast<int>(static_cast<int64_t>(mScanWidth) * W / 1000),
                static_cast<int>(static_cast<int64_t>(mScanHeight) * H / 1000));
    acc.SetHistogramLayout(mHistogramLayout);

    // 4. Display colours: trace green, graticule orange, chroma cyan, warning
    // yellow, over-limit white, black.
    const double lo = mLegalRange ? 46.0 / 255.0 : 0.0, hi = mLegalRange ? 181.0 / 255.0 : 1.0;
    // Rows are trace, graticule, chroma, warning, over-limit and black, in sfxWaveformColour
    // order.
    const double colours[6][3] = {{lo, hi, lo}, {hi, 0.5, lo}, {lo, hi, hi}, {hi, hi, lo}, {hi, hi, hi}, {0, 0, 0}};
    unsigned char bytes[6][3];
    for (int i = 0; i < 6; i++)
        for (int c = 0; c < 3; c++) {
            mColours[i][c] = colours[i][c];
            // Truncated to bytes: hi of 1.0 gives 255, and in legal range 181/255 gives 181 or one
            // below.
            bytes[i][c] = static_cast<unsigned char>(colours[i][c] * 255.0);
        }
    // The white and black display levels follow the same hi and lo as the colours.
    acc.SetLevels(0, 16, 235, 255, static_cast<unsigned char>(hi * 255.0), static_cast<unsigned char>(lo * 255.0));

    // 5, 6. Colour space, matrix, unit, colours and the channel map.
    acc.SetColorSpace(cs == avxColorspaceYCbCr422 ? sfxColorspaceYCbCr : sfxColorspaceRGB);
    acc.SetComponentType(sfxComponentSD);
    acc.SetUnit(255);
    for (int i = 0; i < 6; i++) acc.Colour(i).SetRGB(bytes[i][0], bytes[i][1], bytes[i][2]);
    // Alpha is always byte 3 of the pixel.
    acc.SetChannelMap(chR, chG, chB, 3, chY0, chY1, chB, chR);

    // 7. Standard and field. Only a picture that holds one field of 525- or
    // 625-line material is drawn in frame lines; everything else, progressive
    // material and whole interlaced frames included, is drawn as it stands.
    const int type = GetVideoType();
    const int standard = type == avxVideo525 ? 0 : (type == avxVideo625 ? 1 : -1);
    // A single field of 525 or 625 material is drawn in frame lines; "both" fields or any other
    // mode count as a whole picture.
    const bool field = (type == avxVideo525 || type == avxVideo625) && GetFieldMode() == avxFieldModeFields &&
                       GetField() != avxFieldBoth;
    // f doubles every vertical measure when only one field's rows are present.
    const int f = field ? 2 : 1;
    acc.SetVideoStandard(standard);
    acc.SetField(field ? (IsTopField() ? sfxTopField : sfxBottomField) : sfxProgressive);

    // 8. Safe-colour limits.
    acc.SetSafeLimits(PercentLevel(mYCLow), PercentLevel(mYCHigh), PercentLevel(mYLow), PercentLevel(mYHigh));
    acc.SetRGBLimits(mRHigh, mRLow, mGHigh, mGLow, mBHigh, mBLow);

    // 9. Where each display goes, vertically in frame lines.
    const int Wd = static_cast<int>(W * 0.9), Hd = static_cast<int>(H * 0.9 * f);
    // Each quarter display is 45% of that: 777 by 437 in the example.
    const int qw = static_cast<int>(Wd * 0.45), qh = static_cast<int>(Hd * 0.45);
    struct Display {
        int index, list, x, y, w, h;
    };
    Display displays[4];
    int count = 0;
    if (!mQuad) {
        displays[count++] = {0, mMain, (W - Wd) / 2, (H * f - Hd) / 2, Wd, Hd};
    } else {
        // x1 and y1 centre a display inside the top-left quarter; odd indices take the left column
        // and 1 and 2 the top row, e.g. halfW 960 gives x1 (960 - 777) / 2 = 91.
        const int x1 = (halfW - qw) / 2, y1 = (halfH * f - qh) / 2;
        for (int i = 1; i <= 4; i++)
            displays[count++] = {i, mQuarter[i - 1], i % 2 == 1 ? x1 : x1 + halfW, i <= 2 ? y1 : y1 + halfH * f, qw, qh};
    }

    // 10. The displays.
    const uint8_t* src = in->GetRowPtr(top, 0);
    uint8_t* dst = out->GetRowPtr(top, 0);
    for (int i = 0; i < count; i++) {
        Display d = displays[i];
        // Skips "None" and any list value outside the drawable displays.
        if (d.list < kDisplayYWaveform || d.list > kDisplayImage) continue;  // "None"
        // Reset before each display so every display starts from green.
        acc.Colour(sfxTraceColour).SetRGB(bytes[0][0], bytes[0][1], bytes[0][2]);
        int stepX = mStepX, stepY = mStepY;
        if (mQuad) {
            // Four displays share the picture, so each samples half as densely per axis.
            stepX *= 2;
            stepY *= 2;
        }
        // Gain scales with the unscaled step area; intensity 50 with steps 1 and 2 gives 50 / 250
        // * 2 = 0.4.
        float gain = static_cast<float>(mIntensity) / 250.0f * static_cast<float>(mStepX * mStepY);
        bool centre = !mQuad;
        switch (d.list) {
        case kDisplayYWaveform:
        case kDisplayYCWaveform:
            centre = false;
            // Waveforms use 90% of their height and are never centred.
            d.h = static_cast<int>(d.h * 0.9);
            if (d.list == kDisplayYWaveform && mTrueColor) gain *= 2.0f;
            break;
        case kDisplayVectorscope:
            acc.SetTrueColor(false);
            d.h = static_cast<int>(d.h * 1.1);
            // Width follows the input's aspect times 3/4, divided by f; in quad, d.h 480, 1920 by
            // 540 and f 2 give 639, then centred in the 777-wide slot.
            d.w = static_cast<int>(static_cast<int64_t>(d.h) * inW / inH * 3 / 4 / f);
            if (mQuad) d.x += (qw - d.w) / 2;
            if (mTrueColor) gain *= 2.0f;
            break;
        case kDisplayRGBParade:
        case kDisplayYCbCrParade:
            // Parades put three channels side by side, so each gets a third of the horizontal
            // samples.
            stepX *= 3;
            break;
        case kDisplayImage:
            // The reduced picture ignores the display slot and fills the whole picture or its
            // whole quarter.
            if (!mQuad) {
                d.x = 0;
                d.y = 0;
                d.w = W;
                d.h = H * f;
            } else {
                d.w = halfW;
                d.h = halfH * f;
                d.x = d.index % 2 == 1 ? 0 : halfW;
                d.y = d.index <= 2 ? 0 : halfH * f;
            }
            break;
        default:
            break;
        }
        acc.SetMode(d.list);
        acc.SetCentering(centre);
        acc.SetArea(d.x, d.y, d.w, d.h);
        acc.SetSampleSteps(stepX, stepY);
        acc.SetGain(gain);
        // Every display reads the same input and draws into the same output, each in its own area.
        acc.Process(src, dst, W, H);
        acc.SetTrueColor(mTrueColor);
    }
    (void)mKind;
    return !Aborted();
}
