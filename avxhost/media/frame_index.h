// What one pass over a video stream's packets (no decoding) tells about its
// frames: how many there are, the presentation time of each in display order,
// and the ones a decoder can start from after a seek.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;

namespace avxhost {

struct FrameIndex {
    int count = 0;
    // The scan stopped after mostFrames: the stream goes on, maybe forever.
    bool cut = false;
    // False when timestamps are missing or repeat: frames can then only be
    // numbered in the order the decoder gives them.
    bool timed = false;
    std::vector<int64_t> pts;  // when timed: frame n's presentation time, ascending
    std::vector<uint8_t> key;  // when timed: 1 where frame n starts a run a decoder can begin at

    // The last frame at or before n that a decoder can start from (0 if none).
    int KeyAtOrBefore(int n) const;
    // The frame shown at time t: the exact match, else the nearest.
    int FrameAt(int64_t t) const;
};

// Reads the packets of one stream to the end, or until more than mostFrames
// (sources that never end). Throws Error naming `name` when reading fails.
FrameIndex ScanFrames(AVFormatContext* format, int stream, int mostFrames, const std::string& name);

}  // namespace avxhost
