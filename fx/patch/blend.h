// The last step of a patch: the scaled patch laid over the output through
// the matte it carries in its alpha bytes.
#pragma once

#include "patch_picture.h"

// Over the target clipped to the output, with a the patch's alpha: 0 leaves
// the pixel, 255 takes the patch's pixel whole, anything between mixes
// blue, green and red as (patch * a + output * (255 - a)) / 255 and keeps
// the output's alpha.
void blend_patch(PatchPicture& output, const PatchPicture& patch, const ZoomRect& target);

// What a key shows when the cached picture it asks for is missing: blue,
// green and red inverted wherever the matte reaches (a != 0), alpha kept.
void invert_target(PatchPicture& output, const PatchPicture& patch, const ZoomRect& target);
