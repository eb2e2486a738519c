// The Quiverel instance: one use of the twitter remover. It keeps the last
// field it processed and blends each field with the one before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avx.h"
#include "image_ref.h"

// A copy of an Input field, shared by its holders and freed by the last.
struct StoredField {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> pixels;

    uint8_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * rowBytes; }
};

class Quiverel : public avxInstance_v1 {
public:
    Quiverel();
    ~Quiverel() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    // Quiverel has nothing to set up in a window.
    bool ShowUIWindow(const avxBounds* bounds) override;

    int32_t LastField() const { return mLastField; }
    const std::shared_ptr<StoredField>& Stored() const { return mStored; }

private:
    double mBlend = 50;  // percent, bound to "blend"
    int32_t mLastField = -1;
    std::shared_ptr<StoredField> mStored;
};

// The blend weight of the Input: trunc(blend x 0.01 x 255), 127 at 50 %.
int32_t BlendWeight(double blend);

// Blends `rows` rows of `width` pixels of the input p with the previous
// field q into the output: per channel (a p + (255 - a) q) / 255, or
// (p + q) >> 1 at a = 127; alpha 255. With `keepInput` the input's bytes
// replace the previous field's as they are read, which makes the new history
// without a second pass.
void BlendFields(const ImageRef& in, const ImageRef& previous, const ImageRef& out, int32_t width,
                 int32_t rows, int32_t a, bool keepInput);
