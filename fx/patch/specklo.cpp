// The instance: construction, parameters, and the cache it keeps.
#include "specklo.h"

#include <new>
#include <utility>

Specklo::Specklo() = default;

// The cache entries, the held copy and the work pictures go with their holders.
Specklo::~Specklo() = default;

bool Specklo::DefineParameters() {
    static const char* const kSources[] = {"Frame Cache", "Field Cache", "Current", nullptr};

    avxPGroup* target = avxPGroup::New("Target", "targetArea", 1);
    AddParameter(target);
    AddParameter(avxPRect2D::New("Target", "target", mTarget, sizeof mTarget), target);
    AddParameter(avxPNumber::New("Feather", "softness", &mFeather, 4, 0, 128, 10, 1, 1), target);
    AddParameter(avxPBoolean::New("Ellipse", "ellipse", &mEllipse, 1), target);

    avxPGroup* source = avxPGroup::New("Source", "sourceGroup", 0);
    AddParameter(source);
    mSourceParam = avxPList::New("Source", "source", &mSource, 4, kSources, 1);
    AddParameter(mSourceParam, source);

    mBypassParam = avxPBoolean::New("Bypass", "bypass", &mBypass, 1);
    AddParameter(mBypassParam);

    avxPGroup* match = avxPGroup::New("Match", "region", 1);
    AddParameter(match);
    AddParameter(avxPGroupEnable::New("Enable", "enable", &mMatch, 1), match);
    AddParameter(avxPBoolean::New("Field Compensation", "fieldComp", &mFieldComp, 1), match);
    AddParameter(avxPNumber::New("H Shift", "xoffset", &mHShift, 8, -100, 100, 0.1, 0, 1), match);
    AddParameter(avxPNumber::New("V Shift", "yoffset", &mVShift, 8, -100, 100, 0.1, 0, 1), match);
    mSizeParam = avxPNumber::New("Size", "scale", &mSize, 8, 80, 120, 0.2, 0, 1);
    AddParameter(mSizeParam, match);
    return true;
}

bool Specklo::ShowUIWindow(const avxBounds*) { return false; }

void Specklo::PushImage(const PatchPicture& picture, int32_t index, int32_t field) {
    // The older entry goes first, whatever happens to the copy; its memory
    // takes the copy when nobody else holds it.
    PatchPicturePtr spare = mCache.MakeRoom();
    try {
        CacheEntry entry;
        entry.picture = copy_picture(picture, std::move(spare));
        entry.index = index;
        entry.field = field;
        mCache.PushFront(std::move(entry));
    } catch (const std::bad_alloc&) {
        ConsolePrintf("OUT OF MEMORY IN PushImage()\n");
    }
}

void Specklo::ReleaseHeld() {
    mHeld.reset();
    mHeldField = -1;
    mHeldIndex = -1;
}
