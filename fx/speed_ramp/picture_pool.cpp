#include "picture_pool.h"

TempixImagePtr TempixPicturePool::Take(int32_t width, int32_t height, int32_t bytesPerPixel) {
    TempixImagePtr* unused = nullptr;
    for (auto& p : mPictures) {
        if (p.use_count() != 1) continue;  // someone still holds it
        if (p->width == width && p->height == height && p->bytesPerPixel == bytesPerPixel) return p;
        if (unused == nullptr) unused = &p;
    }
    TempixImagePtr fresh = TempixImage::MakeUncleared(width, height, bytesPerPixel);
    if (mPictures.size() < kMaxPictures) mPictures.push_back(fresh);
    else if (unused != nullptr) *unused = fresh;  // a picture of a size no longer used
    return fresh;
}
