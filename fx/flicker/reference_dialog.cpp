// Taking the reference: the zones of the current Input frame are measured,
// stored with the project, and a small dialog says so, naming a zone that
// was clipped.
#include <cstdio>
#include <string>

#include "dialog.h"
#include "steadon.h"
#include "steadon_lists.h"
#include "ycc_frame.h"

namespace {

enum : int32_t { kIdClippingText = 1006 };

const avxDialogControl kControls[] = {
    {-1, avxControlTextCentred, "Reference values have been set.", 7, 7, 191, 10, 0},
    {kIdClippingText, avxControlTextCentred, "", 7, 21, 191, 19, 0},
    {avxIdOK, avxControlDefaultButton, "OK", 148, 42, 50, 14, 0},
};

// The Windows library carries this dialog as its resource 101.
const avxDialogTemplate kReferenceDialog = {
    "Steadon", "MS Sans Serif", 8, 205, 63,
    kControls, static_cast<int32_t>(sizeof kControls / sizeof kControls[0]), 101,
};

// lparam of the first message is the clipping text.
intptr_t ReferenceDialogProc(avxWindow dialog, int32_t message, intptr_t wparam, intptr_t lparam) {
    if (message == avxDialogInit) {
        avxDialogSetText(avxDialogGetItem(dialog, kIdClippingText), reinterpret_cast<const char*>(lparam));
        return 1;
    }
    if (message != avxDialogCommand) return 0;
    const int32_t id = static_cast<int32_t>(wparam & 0xffff);
    // OK, or Escape: the reference is taken either way.
    if (id == avxIdOK || id == avxIdCancel) {
        avxDialogEnd(dialog, id == avxIdOK ? 1 : 0);
        return 1;
    }
    return 0;
}

}  // namespace

void Steadon::ClippingText(char* text, size_t size) const {
    text[0] = 0;
    if (mClip.clipZone == kZoneNone) return;
    std::snprintf(text, size, "Clipping error in %s channel in %s zone.%sTry Composite mode to prevent additional hue shifts.",
                  ChannelName(mClip.clipChannel), ZoneName(mClip.clipZone), kSteadonModeList[kSteadonSeparator]);
}

bool Steadon::ShowUIWindow(const avxBounds*) {
    const ImageRef in(GetInput(0));
    if (in.Empty()) return false;
    mClip = ClipState();

    // The working frame is claimed before anything is measured, so a
    // reference is either taken whole or not at all.
    YccFrame frame;
    if (!frame.Allocate(in.width, in.height)) {
        SetError(7);
        return false;
    }

    // A zone whose switch is off is measured all the same (its levels go into
    // the record), but its clipping is not the user's concern and must not be
    // reported against the zones measured after it.
    auto forgetClippingUnless = [this](bool inUse) {
        if (mClip.clipped && !inUse && mClip.clipZone == kZoneNone) mClip = ClipState();
    };
    SteadonReference reference;
    const Rgb12 light = ZoneAverage(in, ZoneInPixels(mLightZone, in.width, in.height), mClip);
    if (mClip.clipped && mDoLight && mClip.clipZone == kZoneNone) mClip.clipZone = kZoneLight;
    forgetClippingUnless(mDoLight);
    const Rgb12 dark = ZoneAverage(in, ZoneInPixels(mDarkZone, in.width, in.height), mClip);
    if (mClip.clipped && mDoDark && mClip.clipZone == kZoneNone) mClip.clipZone = kZoneDark;
    forgetClippingUnless(mDoDark);
    const ChromaStatistics chroma =
        ZoneChroma(in, ZoneInPixels(mChromaZone, in.width, in.height), mDoChroma, mClip);

    reference.light[0] = light.r;
    reference.light[1] = light.g;
    reference.light[2] = light.b;
    reference.dark[0] = dark.r;
    reference.dark[1] = dark.g;
    reference.dark[2] = dark.b;
    reference.chromaPos[0] = chroma.cbPos;
    reference.chromaPos[1] = chroma.crPos;
    reference.chromaNeg[0] = chroma.cbNeg;
    reference.chromaNeg[1] = chroma.crNeg;
    mReference = reference;
    const std::string record = FormatReferenceRecord(reference);
    SetInstanceData(record.c_str(), static_cast<int32_t>(record.size() + 1));

    char text[256];
    ClippingText(text, sizeof text);
    avxPlatformUIInfo info = {nullptr};
    GetPlatformUIInfo(&info);
    avxDialogRunModal(info.parentWindow, &kReferenceDialog, ReferenceDialogProc, reinterpret_cast<intptr_t>(text));
    return true;
}
