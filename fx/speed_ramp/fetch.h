// Fetching a field or frame of an input from the host into a picture of our own.
#pragma once

#include <cstdint>

#include "avx.h"
#include "frame_cache.h"
#include "picture_pool.h"
#include "tempix_image.h"

// Any frame of an input, in the given pixel format; null when the host has no
// such picture (no clip, a frame outside it) or answers with an error. The
// picture comes from the pool when one is given.
TempixImagePtr FetchPicture(avxInstance_v1& instance, int32_t input, int32_t frame, int32_t field,
                            const avxFormat& format, TempixPicturePool* pool = nullptr);

// Through a cache: a field fetched before in this run is not fetched again.
TempixImagePtr FetchField(avxInstance_v1& instance, TempixFrameCache& cache, int32_t input,
                          int32_t frame, int32_t field, TempixPicturePool* pool = nullptr);
