/*
 * FetchField looks in the cache first and, on a miss, takes the pixel format from the host's input
 * image before FetchPicture fetches the field. FetchPicture sizes a picture from the host's
 * alternate frame size, wraps its pixels in a temporary host image and has the host fill them.
 */
#include "fetch.h"

TempixImagePtr FetchPicture(avxInstance_v1& instance, int32_t input, int32_t frame, int32_t field,
                            const avxFormat& format, TempixPicturePool* pool) {
    int32_t width = 0, height = 0;
    if (!instance.GetAlternateFrameSize(field, &width, &height) || width <= 0 || height <= 0)
        return nullptr;
    // The host fills every byte of the size it gave.
    TempixImagePtr picture =
        pool ? pool->Take(width, height) : TempixImage::MakeUncleared(width, height);
    avxImage* image = avxImage::New();
    if (image == nullptr) return nullptr;
    image->SetFormat(format);
    image->SetSize(width, height);
    image->SetData(picture->pixels.data(), picture->rowBytes);
    // The host writes straight into the picture's pixels through the wrapper, so the wrapper can
    // be deleted whether or not the fetch succeeded.
    bool ok = instance.GetAlternateFrame(input, frame, image, field);
    avxImage::Delete(image);
    return ok ? picture : nullptr;
}

TempixImagePtr FetchField(avxInstance_v1& instance, TempixFrameCache& cache, int32_t input,
                          int32_t frame, int32_t field, TempixPicturePool* pool) {
    if (TempixImagePtr hit = cache.Find(input, frame, field)) return hit;
    avxImage* source = instance.GetInput(input);
    if (source == nullptr) return nullptr;
    TempixImagePtr picture = FetchPicture(instance, input, frame, field, source->GetFormat(), pool);
    // Only successful fetches are cached, so a failed one is tried again on the next call.
    if (picture) cache.Insert(input, frame, field, picture);
    return picture;
}
