#include "gratix_scopes.h"

#include <benchmark/benchmark.h>

#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// buffer -> filter -> sink, on one thread like the effect.
struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    bool Build(const char* filter, const char* options, AVPixelFormat format, int width, int height) {
        graph = avfilter_graph_alloc();
        if (graph == nullptr) return false;
        graph->nb_threads = 1;
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width,
                      height, format);
        AVFilterContext* scope = nullptr;
        return avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&scope, avfilter_get_by_name(filter), filter, options, nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph) >= 0 &&
               avfilter_link(source, 0, scope, 0) >= 0 && avfilter_link(scope, 0, sink, 0) >= 0 &&
               avfilter_graph_config(graph, nullptr) >= 0;
    }
    ~Graph() { avfilter_graph_free(&graph); }
};

// The frame in the planar layout the filter takes (its RGB scopes read planar
// green, blue, red; its luma and chroma scopes Y, Cb, Cr), converted once,
// outside the timing.
AVFrame* Planar(const std::vector<uint8_t>& bgra, int width, int height, AVPixelFormat format) {
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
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

void RunPeer(benchmark::State& state, const char* filter, const char* options, AVPixelFormat format,
             const std::vector<uint8_t>* frame, int width, int height) {
    Graph g;
    if (!g.Build(filter, options, format, width, height)) {
        state.SkipWithError("could not build the FFmpeg graph");
        return;
    }
    AVFrame* in = Planar(*frame, width, height, format);
    AVFrame* result = av_frame_alloc();
    int64_t pts = 0;
    for (auto _ : state) {
        in->pts = pts++;
        if (av_buffersrc_add_frame_flags(g.source, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            state.SkipWithError("the FFmpeg graph refused a frame");
            break;
        }
        while (av_buffersink_get_frame(g.sink, result) >= 0) {
            benchmark::DoNotOptimize(result->data[0]);
            av_frame_unref(result);
        }
    }
    av_frame_free(&result);
    av_frame_free(&in);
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
            RunPeer(s, p.filter, p.options, p.format, frame, width, height);
        })->Unit(benchmark::kMillisecond);
}
