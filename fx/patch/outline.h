// The guide outline: the border of the source area drawn over the output,
// so the user sees where a "Current" patch is taken from.
#pragma once

#include "patch_picture.h"

// One-pixel opaque green lines on rows r.top and r.bottom - 1 from column
// r.left to r.right - 1, and on columns r.left and r.right - 1 from row
// r.top to r.bottom - 1, clipped to the picture. Nothing for an empty r.
void draw_outline(PatchPicture& picture, const ZoomRect& r);
