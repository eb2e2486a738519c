/*
 * Makes and copies PatchPictures. picture_of describes host memory in place, without copying it.
 * blank_picture gives a picture its own memory, reusing a spare of the same size that no other
 * holder shares. copy_picture fills such a picture with the pixels of another, and copy_area
 * copies one rectangle, clipped to both pictures.
 */
#include "patch_picture.h"

#include <algorithm>
#include <cstring>

PatchPicturePtr picture_of(const ImageRef& ref) {
    auto picture = std::make_shared<PatchPicture>();
    picture->pixels = ref.pixels;
    picture->width = ref.width;
    picture->height = ref.height;
    picture->row_bytes = ref.rowBytes;
    picture->bottom = ref.height;
    picture->right = ref.width;
    picture->image = ref.image;
    return picture;
}

PatchPicturePtr blank_picture(int32_t width, int32_t height, PatchPicturePtr spare) {
    // A negative size becomes zero, and such a picture still reports Empty.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Frame-sized memory taken afresh costs more in page faults than the
    // copy that fills it, so a picture nobody else holds is used again.
    if (spare && spare.use_count() == 1 && spare->owned && spare->width == width &&
        spare->height == height)
        return spare;
    // Drops this reference to an unsuitable spare before the new allocation, so its memory is
    // freed first when this was its last holder.
    spare.reset();
    auto picture = std::make_shared<PatchPicture>();
    // Computed in size_t so the product cannot overflow int32. For example, 1920x1080 needs
    // 8,294,400 bytes.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    picture->owned.reset(new uint8_t[bytes > 0 ? bytes : 1]);
    picture->pixels = picture->owned.get();
    picture->width = width;
    picture->height = height;
    picture->row_bytes = width * 4;
    picture->bottom = height;
    picture->right = width;
    return picture;
}

PatchPicturePtr copy_picture(const PatchPicture& source, PatchPicturePtr spare) {
    PatchPicturePtr copy = blank_picture(source.width, source.height, std::move(spare));
    const size_t rowBytes = static_cast<size_t>(copy->width) * 4;
    if (copy->Empty()) return copy;
    // Owned rows are packed at width*4, so equal row_bytes means the source is packed too, and one
    // memcpy covers every row.
    if (source.row_bytes == copy->row_bytes) {
        std::memcpy(copy->pixels, source.pixels, rowBytes * copy->height);
    } else {
        for (int32_t y = 0; y < copy->height; y++) std::memcpy(copy->Row(y), source.Row(y), rowBytes);
    }
    return copy;
}

void copy_area(const PatchPicture& from, PatchPicture& to, const ZoomRect& area) {
    const int32_t top = std::max(area.top, 0);
    const int32_t left = std::max(area.left, 0);
    const int32_t bottom = std::min({area.bottom, from.height, to.height});
    const int32_t right = std::min({area.right, from.width, to.width});
    // Returns when clipping leaves no rows or columns, as for an area lying wholly outside either
    // picture.
    if (top >= bottom || left >= right) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int32_t y = top; y < bottom; y++) std::memcpy(to.Row(y) + left * 4, from.Row(y) + left * 4, bytes);
}
