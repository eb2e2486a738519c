// Fields already fetched from the host during one adaptive step or one phase
// detection run, so that each is fetched once.
#pragma once

#include <cstdint>
#include <vector>

#include "tempix_image.h"

class TempixFrameCache {
public:
    // The cached picture, or null.
    TempixImagePtr Find(int32_t input, int32_t frame, int32_t field) const;
    void Insert(int32_t input, int32_t frame, int32_t field, TempixImagePtr image);
    size_t Size() const { return mEntries.size(); }

private:
    struct Entry {
        int32_t input, frame, field;
        TempixImagePtr image;
    };
    static bool Before(const Entry& e, int32_t input, int32_t frame, int32_t field);
    // Sorted by input, frame, field.
    std::vector<Entry> mEntries;
};
