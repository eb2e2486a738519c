/*
 * Fills an ImageRef from a host picture or from caller memory, and opens the clipping window to
 * the whole picture each time.
 */
#include "image_ref.h"

ImageRef::ImageRef(avxImage* host) : image(host) {
    if (host == nullptr) return;
    width = host->GetWidth();
    height = host->GetHeight();
    rowBytes = width * 4;
    int32_t delta = host->GetRowDelta(0);
    // A row delta of 0 keeps width x 4.
    if (delta != 0) rowBytes = delta;
    pixels = host->GetRowPtr(0, 0);
    ResetWindow();
}

ImageRef::ImageRef(uint8_t* p, int32_t w, int32_t h, int32_t rb)
    : pixels(p), width(w), height(h), rowBytes(rb != 0 ? rb : w * 4) {
    ResetWindow();
}

void ImageRef::ResetWindow() {
    top = 0;
    left = 0;
    bottom = height;
    right = width;
}
