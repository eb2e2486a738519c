// Accumulating the plan's pictures into the output.
#pragma once

#include "image_ref.h"
#include "tempix_image.h"

// Every byte of the output's rows to zero.
void ClearPicture(const ImageRef& out);

// Level exactly 1: the picture is copied (the common top-left area when the
// sizes differ). Otherwise, unless the level rounds to nothing, each of blue,
// green and red of the picture scaled by the level is added to the output,
// wrapping at 256; alpha is left alone.
void CompositePicture(const TempixImage& picture, double level, const ImageRef& out);
