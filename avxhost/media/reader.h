// Clips read through FFmpeg: any file it opens, image sequences such as
// "frames/%04d.png", and generated sources written "lavfi:GRAPH".
#pragma once

#include <memory>
#include <string>

#include "clip.h"

namespace avxhost {

struct OpenOptions {
    // Non-zero: frames are scaled to this size. With only one of the two
    // given, the other follows the source's shape.
    int width = 0;
    int height = 0;
    // The field order the material is known to have (0 top field first, 1
    // bottom first), for sources that do not say it; -1 takes the source's word.
    // Interlaced frames are converted and scaled one field at a time.
    int fieldOrder = -1;
};

// Opens MEDIA, counts its frames (from the packets, without decoding) and
// decodes the first. Throws Error with one line naming MEDIA and what is
// wrong with it. A clip decodes on a thread of its own, reading ahead of
// requests that move forwards; it is for one caller thread at a time.
std::shared_ptr<Clip> OpenClip(const std::string& media, const OpenOptions& options = {});

// How hard a clip has worked so far, for checks that random access stays cheap.
struct ReadStats {
    int decoded = 0;  // frames the decoder produced
    int seeks = 0;
    int reopens = 0;  // sources read again from the start
};
// Counted once the clip's reading ahead has settled. Zeros for clips that do
// not come from OpenClip.
ReadStats MediaReadStats(Clip& clip);

}  // namespace avxhost
