// The matte of a patch: how much of the patch covers each pixel, written
// into the alpha bytes of the source picture before it is scaled, so that
// the zoom carries it to the target along with the colours.
#pragma once

#include <cstdint>

#include "patch_picture.h"

// Writes the matte of the rectangle `r` (a w x h matte, w and h its width
// and height) into the alpha bytes of the picture's pixels in `r`; matte
// pixels outside the picture are skipped. A rectangle matte is 255 inside
// and falls over `hf` columns and `vf` rows at the edges, with rounded
// corners; an ellipse matte is the ellipse inscribed in `r`, its edge
// feathered by hf and vf, or hard when vf is 0.
void build_matte(PatchPicture& picture, const ZoomRect& r, int32_t hf, int32_t vf, bool ellipse);

// One value of the rectangle matte: i rows and k columns outward from the
// inner part (-1 for a row or column of the inner part).
uint8_t rectangle_matte_value(int32_t i, int32_t k, int32_t hf, int32_t vf);
