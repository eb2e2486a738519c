// A picture passed through unchanged, alpha included.
#pragma once

#include "image_ref.h"

// Copies the rows both pictures have, as one block when their rows are laid
// out alike, else row by row.
void CopyPicture(const ImageRef& in, const ImageRef& out);
