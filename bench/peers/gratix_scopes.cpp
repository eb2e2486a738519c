#include "gratix_scopes.h"

#include "filter_chain.h"

namespace {

// The frame in the planar layout the filter takes (its RGB scopes read planar
// green, blue, red; its luma and chroma scopes Y, Cb, Cr), converted once,
// outside the timing.
AVFrame* Planar(const std::vector<uint8_t>& bgra, int width, int height, AVPixelFormat format) {
    AVFrame* f = NewPeerFrame(format, width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
            const int b = p[0], g = p[1], r = p[2];
            uint8_t planes[3];
            if (format == AV_PIX_FMT_GBRP) {
                planes[0] = static_cast<uint8_t>(g);
                planes[1] = static_cast<uint8_t>(b);
                planes[2] = static_cast<uint8_t>(r);
            } else {
                planes[0] = static_cast<uint8_t>((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
                planes[1] = static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
                planes[2] = static_cast<uint8_t>((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
            }
            for (int c = 0; c < 3; c++) f->data[c][y * f->linesize[c] + x] = planes[c];
        }
    return f;
}

struct Peer {
    const char* name;
    const char* filter;
    const char* options;
    AVPixelFormat format;
};

// The closest FFmpeg job to each display: a luma waveform, a waveform of luma
// with its chroma envelope, a three-channel parade, a colour vectorscope, and
// the three-channel levels histogram.
const Peer kPeers[] = {
    {"waveform-luma", "waveform", "components=1:filter=lowpass", AV_PIX_FMT_YUV444P},
    {"waveform-flat", "waveform", "components=1:filter=flat", AV_PIX_FMT_YUV444P},
    {"waveform-parade", "waveform", "components=7:display=parade", AV_PIX_FMT_GBRP},
    {"vectorscope", "vectorscope", "mode=color2", AV_PIX_FMT_YUV444P},
    {"histogram", "histogram", "", AV_PIX_FMT_GBRP},
};

}  // namespace

void RegisterGratixPeers(const std::vector<uint8_t>* frame, int width, int height, const std::string& size) {
    for (const Peer& p : kPeers)
        benchmark::RegisterBenchmark(("peer/" + std::string(p.name) + "/" + size).c_str(), [=](benchmark::State& s) {
            TimeFilter(s, p.filter, p.options, {Planar(*frame, width, height, p.format)});
        })->Unit(benchmark::kMillisecond);
}
