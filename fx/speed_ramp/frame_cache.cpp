#include "frame_cache.h"

#include <algorithm>

// Orders entries by input, then frame, then field.
bool TempixFrameCache::Before(const Entry& e, int32_t input, int32_t frame, int32_t field) {
    if (e.input != input) return e.input < input;
    if (e.frame != frame) return e.frame < frame;
    return e.field < field;
}

TempixImagePtr TempixFrameCache::Find(int32_t input, int32_t frame, int32_t field) const {
    // The searched value is unused; the lambda compares against the requested key.
    auto at = std::lower_bound(mEntries.begin(), mEntries.end(), 0, [&](const Entry& e, int) {
        return Before(e, input, frame, field);
    });
    if (at != mEntries.end() && at->input == input && at->frame == frame && at->field == field)
        return at->image;
    return nullptr;
}

void TempixFrameCache::Insert(int32_t input, int32_t frame, int32_t field, TempixImagePtr image) {
    auto at = std::lower_bound(mEntries.begin(), mEntries.end(), 0, [&](const Entry& e, int) {
        return Before(e, input, frame, field);
    });
    // An existing key has its picture replaced, so each key appears once.
    if (at != mEntries.end() && at->input == input && at->frame == frame && at->field == field) {
        at->image = std::move(image);
        return;
    }
    // Inserting at the lower bound keeps mEntries sorted for later binary searches.
    mEntries.insert(at, Entry{input, frame, field, std::move(image)});
}
