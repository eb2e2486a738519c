// The patch engine's picture: a host picture described in place, or a copy
// the effect owns (the cache, the held copy, the work pictures of a patch).
#pragma once

#include <cstdint>
#include <memory>

#include "image_ref.h"
#include "zoom.h"

// Its first five fields are a ZoomImage's (pixels, a word the zoom engine
// does not read, width, height, row_bytes), so a picture goes to zoom_rect
// as it is. Holders share it through PatchPicturePtr; the last one frees it.
struct PatchPicture : ZoomImage {
    // The window: rows top .. bottom - 1, columns left .. right - 1.
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    avxImage* image = nullptr;         // the host picture it describes, if any
    std::unique_ptr<uint8_t[]> owned;  // its own pixel memory; null for a host picture

    PatchPicture() : ZoomImage{nullptr, 0, 0, 0, 0} {}
    uint8_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * row_bytes; }
    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    bool SameSize(const PatchPicture& other) const {
        return width == other.width && height == other.height;
    }
};

using PatchPicturePtr = std::shared_ptr<PatchPicture>;

// The host picture `ref` describes, not copied.
PatchPicturePtr picture_of(const ImageRef& ref);

// A picture of the same size with its own memory and the same pixels.
// `spare`, when it is held nowhere else and has the size, lends its memory
// instead of a new allocation. Throws std::bad_alloc.
PatchPicturePtr copy_picture(const PatchPicture& source, PatchPicturePtr spare = nullptr);

// Pixel memory of its own for a picture of that size, its content left as
// it was; `spare` as for copy_picture. Throws std::bad_alloc.
PatchPicturePtr blank_picture(int32_t width, int32_t height, PatchPicturePtr spare = nullptr);

// Rows top .. bottom - 1, columns left .. right - 1 of `from` into the same
// place of `to`, clipped to both pictures.
void copy_area(const PatchPicture& from, PatchPicture& to, const ZoomRect& area);
