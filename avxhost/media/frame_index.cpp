/*
 * ScanFrames counts one stream's packets without decoding and keeps each packet's pts and key
 * flag, sorted into display order. KeyAtOrBefore and FrameAt then map frame numbers and times over
 * those arrays.
 */
#include "frame_index.h"

#include <algorithm>

#include "error.h"
#include "libav.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace avxhost {

int FrameIndex::KeyAtOrBefore(int n) const {
    // Walks back from n, clamped to the last frame; index 0 is returned without checking its flag.
    for (int i = std::min(n, count - 1); i > 0; --i)
        if (key[i])
            return i;
    return 0;
}

int FrameIndex::FrameAt(int64_t t) const {
    auto it = std::lower_bound(pts.begin(), pts.end(), t);
    if (it == pts.end())
        return count - 1;
    int i = static_cast<int>(it - pts.begin());
    // Picks the nearer neighbour, and the later one on a tie. With pts 0, 40, 80: t=55 gives frame
    // 1 (15 < 25), and t=60 gives frame 2.
    if (*it != t && i > 0 && t - pts[i - 1] < *it - t)
        --i;
    return i;
}

FrameIndex ScanFrames(AVFormatContext* format, int stream, int mostFrames, const std::string& name) {
    struct Packet {
        int64_t pts;
        bool key;
    };
    std::vector<Packet> packets;
    bool allTimed = true;

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw Error("out of memory reading " + name);
    for (;;) {
        int err = av_read_frame(format, packet);
        if (err == AVERROR_EOF)
            break;
        if (err < 0) {
            av_packet_free(&packet);
            throw Error("cannot read " + name + ": " + libav::ErrorText(err));
        }
        // Packets the demuxer marks for discarding are not frames.
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            allTimed = allTimed && packet->pts != AV_NOPTS_VALUE;
            packets.push_back({packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(packet);
        // Stops once one packet past mostFrames is read, which is what sets cut.
        if (static_cast<int>(packets.size()) > mostFrames)
            break;
    }
    av_packet_free(&packet);

    FrameIndex index;
    index.count = static_cast<int>(packets.size());
    index.cut = index.count > mostFrames;
    // Untimed or empty: only the count is known.
    if (!allTimed || packets.empty())
        return index;

    std::vector<Packet> shown = packets;
    // Sorting by pts turns decode order into display order; a repeated pts leaves two frames
    // sharing a time, so the index stays untimed.
    std::stable_sort(shown.begin(), shown.end(), [](const Packet& a, const Packet& b) { return a.pts < b.pts; });
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i].pts == shown[i - 1].pts)
            return index;
    index.timed = true;
    for (const Packet& p : shown) {
        index.pts.push_back(p.pts);
        index.key.push_back(p.key ? 1 : 0);
    }
    return index;
}

}  // namespace avxhost
