// The instance: construction, the parameter list and the order of work of a render.
#include "chromalt.h"

#include <cstdio>
#include <cstring>
#include <new>

// Plain, case-sensitive substring search. For example, a string holding both "Xpress" and "Pro"
// matches even with no "DV".
bool IsStudioRangeHost(const char* third) {
    return std::strstr(third, "DV") != nullptr ||
           (std::strstr(third, "Xpress") != nullptr && std::strstr(third, "Pro") != nullptr);
}

Chromalt::Chromalt() {
    // The host fills four description strings. Only the third is used.
    char first[256] = "", second[256] = "", third[256] = "", fourth[256] = "";
    avxGlobal::GetHostDescription(first, second, third, fourth);
    // The third string is cut at its last byte, so strstr stops inside the buffer even if the host
    // wrote no terminator.
    third[255] = '\0';
    // Asked once per instance and then passed to every render.
    mStudioRangeHost = IsStudioRangeHost(third);
}

Chromalt::~Chromalt() = default;

// Nothing needs setting up before a render or tearing down after it.
bool Chromalt::PreProcess() { return true; }

void Chromalt::PostProcess() {}

// Each helper adds one parameter bound to a field of mParams, nested in the given group. group
// returns the new group so that later parameters can go into it. Parameters are added in the order
// written here.
bool Chromalt::DefineParameters() {
    static const char* const kViews[] = {"Input", "Select Mask", "Mute Legal", nullptr};
    ChromaltParams& p = mParams;
    auto group = [this](const char* label, const char* key) {
        avxPGroup* g = avxPGroup::New(label, key, false);
        AddParameter(g);
        return g;
    };
    auto number = [this](const char* label, const char* key, double* field, double low,
                         double high, double increment, avxParameter* in) {
        AddParameter(avxPNumber::New(label, key, field, 8, low, high, increment, 0, 1), in);
    };
    auto flag = [this](const char* label, const char* key, bool* field, avxParameter* in) {
        AddParameter(avxPBoolean::New(label, key, field, 1), in);
    };
    auto groupSwitch = [this](const char* label, const char* key, bool* field, avxParameter* in) {
        AddParameter(avxPGroupEnable::New(label, key, field, 1), in);
    };
    auto colour = [this](const char* label, const char* key, double* field, avxParameter* in) {
        AddParameter(avxPColorRGB::New(label, key, field, 24), in);
    };

    avxPGroup* view = group("View", "group");
    groupSwitch("View", "viewSpecial", &p.viewSpecial, view);
    // The list's choices come from kViews, which ends in nullptr.
    AddParameter(avxPList::New("View", "view", &p.view, 4, kViews, 1), view);

    // Four source colour slots. The enable and colour keys carry the slot number, for example
    // sourceEnable2 and sourceColor2 for k = 2, while every slot uses the group key "group" and
    // the Exclude key "exclude".
    for (int k = 0; k < 4; k++) {
        char enableKey[32], colourKey[32];
        std::snprintf(enableKey, sizeof enableKey, "sourceEnable%d", k);
        std::snprintf(colourKey, sizeof colourKey, "sourceColor%d", k);
        avxPGroup* slot = group("Select Old", "group");
        groupSwitch("Select Old", enableKey, &p.source[k].enable, slot);
        // color is an array field, so the array itself is passed rather than its address. The same
        // holds for crop, black and lightGray below.
        colour("Source Color", colourKey, p.source[k].color, slot);
        flag("Exclude", "exclude", &p.source[k].exclude, slot);
    }

    avxPGroup* mask = group("Select Mask", "sourceGroup");
    flag("Join Old", "joinOld", &p.joinOld, mask);
    flag("Invert", "maskInvert", &p.maskInvert, mask);
    number("Luma Range", "sourceLumaRange", &p.sourceLumaRange, 0, 128, 10, mask);
    number("Chroma Range", "sourceChromaRange", &p.sourceChromaRange, 0, 64, 10, mask);
    number("Tolerance", "tolerance", &p.tolerance, 0, 64, 5, mask);
    number("Blur", "maskBlur", &p.maskBlur, 0, 20, 1, mask);
    number("Opacity", "maskOpacity", &p.maskOpacity, 0, 100, 10, mask);

    avxPGroup* crop = group("Select Crop", "cropGroup");
    groupSwitch("Select Crop", "doCrop", &p.doCrop, crop);
    AddParameter(avxPRect2D::New("Crop", "crop", p.crop, 32), crop);
    number("Feather", "cropFeather", &p.cropFeather, 0, 200, 5, crop);
    flag("Invert", "cropInvert", &p.cropInvert, crop);

    avxPGroup* target = group("Select New", "targetGroup");
    groupSwitch("Select New", "doReplace", &p.doReplace, target);
    flag("Key Fill", "key", &p.key, target);
    flag("Colorize", "colorize", &p.colorize, target);
    number("Luma", "targetLuma", &p.targetLuma, 0, 200, 10, target);
    number("Hue", "targetHue", &p.targetHue, -180, 180, 10, target);
    number("Sat", "targetSat", &p.targetSat, -100, 100, 10, target);

    // One row per RGB group: a switch and four numbers, for red, green, blue and master, that
    // share one range. The loop below turns each row into parameters.
    struct RgbGroup {
        const char* label;
        const char* key;
        const char* enableKey;
        bool* enable;
        const char* keys[4];
        double* fields[4];
        double low, high;
    };
    const RgbGroup rgbGroups[] = {
        {"RGB Lift", "rgbLift", "rgbLiftEnable", &p.rgbLiftEnable,
         {"liftR", "liftG", "liftB", "liftM"}, {&p.liftR, &p.liftG, &p.liftB, &p.liftM}, -64, 64},
        {"RGB Gamma", "rgbGamma", "rgbGammaEnable", &p.rgbGammaEnable,
         {"gammaR", "gammaG", "gammaB", "gammaM"}, {&p.gammaR, &p.gammaG, &p.gammaB, &p.gammaM}, -100, 100},
        {"RGB Gain", "rgbGain", "rgbGainEnable", &p.rgbGainEnable,
         {"gainR", "gainG", "gainB", "gainM"}, {&p.gainR, &p.gainG, &p.gainB, &p.gainM}, 0, 200},
    };
    static const char* const kChannels[] = {"Red", "Green", "Blue", "Master"};
    for (const RgbGroup& g : rgbGroups) {
        avxPGroup* in = group(g.label, g.key);
        groupSwitch("Enable", g.enableKey, g.enable, in);
        // For example, RGB Gamma adds gammaR, gammaG, gammaB and gammaM, each from -100 to 100 in
        // steps of 10.
        for (int c = 0; c < 4; c++) number(kChannels[c], g.keys[c], g.fields[c], g.low, g.high, 10, in);
    }

    avxPGroup* luma = group("Luma", "luma");
    groupSwitch("Enable", "lumaEnable", &p.lumaEnable, luma);
    number("Black", "lumaBlack", &p.lumaBlack, -64, 64, 10, luma);
    number("Inverse Gain", "lumaLift", &p.lumaLift, -64, 64, 10, luma);
    number("Black Stretch", "lumaStretch", &p.lumaStretch, -100, 100, 10, luma);
    number("Str Range", "lumaStretchRange", &p.lumaStretchRange, 65, 235, 10, luma);
    number("Gamma", "lumaGamma", &p.lumaGamma, -100, 100, 10, luma);
    number("Gain", "lumaGain", &p.lumaGain, 0, 200, 10, luma);
    number("White Knee", "lumaShoulder", &p.lumaShoulder, -128, 0, 10, luma);
    flag("Invert", "lumaInvert", &p.lumaInvert, luma);

    avxPGroup* blackBalance = group("Black Balance", "blackBalance");
    groupSwitch("Enable", "blackBalanceEnable", &p.blackBalanceEnable, blackBalance);
    colour("Choose Black", "black", p.black, blackBalance);
    flag("Invert", "bbInvert", &p.bbInvert, blackBalance);

    avxPGroup* whiteBalance = group("White Balance", "whiteBalance");
    groupSwitch("Enable", "whiteBalanceEnable", &p.whiteBalanceEnable, whiteBalance);
    colour("Choose Light Gray", "lightGray", p.lightGray, whiteBalance);
    flag("Invert", "wbInvert", &p.wbInvert, whiteBalance);

    avxPGroup* chroma = group("Chroma", "chroma");
    groupSwitch("Enable", "chromaEnable", &p.chromaEnable, chroma);
    number("Hue", "hue", &p.hue, -180, 180, 10, chroma);
    number("Saturation", "sat", &p.sat, -100, 100, 10, chroma);
    flag("Invert", "chromaInvert", &p.chromaInvert, chroma);

    avxPGroup* style = group("Style", "style");
    groupSwitch("Enable", "styleEnable", &p.styleEnable, style);
    number("Post", "post", &p.post, 0, 28, 10, style);
    number("Solar", "solar", &p.solar, 0, 255, 10, style);

    avxPGroup* colorDiff = group("Color Difference", "colorDiff");
    groupSwitch("Enable", "colorDiffEnable", &p.colorDiffEnable, colorDiff);
    number("Cb Gain", "cbGain", &p.cbGain, 0, 200, 10, colorDiff);
    number("Cr Gain", "crGain", &p.crGain, 0, 200, 10, colorDiff);
    number("Cb Offset", "cbOffset", &p.cbOffset, -64, 64, 10, colorDiff);
    number("Cr Offset", "crOffset", &p.crOffset, -64, 64, 10, colorDiff);

    avxPGroup* desaturate = group("Desaturate", "desaturate");
    groupSwitch("Enable", "desaturateEnable", &p.desaturateEnable, desaturate);
    number("Full White", "fullWhite", &p.fullWhite, 180, 255, 10, desaturate);
    number("Soft White", "startWhite", &p.startWhite, -30, 0, 10, desaturate);
    number("Full Black", "fullBlack", &p.fullBlack, 0, 32, 10, desaturate);
    number("Soft Black", "startBlack", &p.startBlack, 0, 30, 10, desaturate);

    avxPGroup* legalize = group("Legalize", "legalize");
    groupSwitch("Enable", "legalizeEnable", &p.legalizeEnable, legalize);
    number("Chroma Limit", "chromaLimit", &p.chromaLimit, 100, 130, 10, legalize);
    number("Dark Chroma", "darkChroma", &p.darkChroma, -30, 0, 10, legalize);
    number("Bright Chroma", "brightChroma", &p.brightChroma, 100, 130, 10, legalize);
    number("White Clip", "whiteClip", &p.whiteClip, 0, 110, 10, legalize);
    number("Black Clip", "blackClip", &p.blackClip, -10, 100, 10, legalize);
    // Always reports success. The helpers return nothing to check.
    return true;
}

// Input 1 is the picture that is worked on and input 0 is the background. Each one, and the
// output, gets an ImageRef whose window covers the whole picture.
bool Chromalt::Execute(const avxBounds* bounds) {
    const ImageRef input(GetInput(1));
    const ImageRef background(GetInput(0));
    const ImageRef output(GetOutput(0));
    // Missing input or output pixels, or no bounds, fail the frame before Render is called. An
    // empty background is still handed on.
    if (input.Empty() || output.Empty() || bounds == nullptr) return false;
    try {
        // Render does all the work of the frame with the current parameters, frame number and
        // field. A false return is logged to the console and fails the frame.
        if (!mRenderer.Render(mParams, mStudioRangeHost, input, background, output, *bounds,
                              GetCurrentFrame(), GetField())) {
            ConsolePrintf("Out of memory in BuildLumaLUT()\n");
            return false;
        }
    } catch (const std::bad_alloc&) {
        // The buffers of a picture this size cannot be had; the host shows the failure.
        return false;
    }
    // When the renderer took the input-view path, the frame counts as done even if the host asked
    // to abort. On any other path an abort makes the frame fail.
    if (mRenderer.LastPath() == ChromaltPath::InputView) return true;
    return !Aborted();
}
