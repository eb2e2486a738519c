// Picture sequences on disk often start far from 0 (frame numbers from a
// timecode, or a shot cut out of a longer sequence), while FFmpeg looks only
// at the first few numbers. This finds where a sequence really starts.
#pragma once

#include <string>

namespace avxhost {

// The lowest number N for which PATTERN ("shots/a_%04d.png") names a file
// that exists; -1 when PATTERN has no single number field or matches nothing.
long FirstSequenceNumber(const std::string& pattern);

}  // namespace avxhost
