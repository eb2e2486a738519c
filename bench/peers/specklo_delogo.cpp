#include "specklo_delogo.h"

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

// buffer -> delogo -> sink, on one thread like the effect.
struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    bool Build(const std::string& options, int width, int height) {
        graph = avfilter_graph_alloc();
        if (graph == nullptr) return false;
        graph->nb_threads = 1;
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width,
                      height, AV_PIX_FMT_YUV444P);
        AVFilterContext* delogo = nullptr;
        return avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&delogo, avfilter_get_by_name("delogo"), "delogo", options.c_str(),
                                            nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                            graph) >= 0 &&
               avfilter_link(source, 0, delogo, 0) >= 0 && avfilter_link(delogo, 0, sink, 0) >= 0 &&
               avfilter_graph_config(graph, nullptr) >= 0;
    }
    ~Graph() { avfilter_graph_free(&graph); }
};

// delogo takes planar YUV, not packed BGRA: the frames go over once, outside
// the timing, at full resolution in all three planes (three bytes a pixel
// against the effect's four). The planes take the blue, green and red bytes
// as they are; the filter's work does not depend on what they hold.
std::vector<AVFrame*> PlanarFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV444P;
        f->width = width;
        f->height = height;
        av_frame_get_buffer(f, 0);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
                for (int c = 0; c < 3; c++) f->data[c][y * f->linesize[c] + x] = p[c];
            }
        out.push_back(f);
    }
    return out;
}

void RunPeer(benchmark::State& state, const std::string& options, const std::vector<std::vector<uint8_t>>* frames,
             int width, int height) {
    Graph g;
    if (!g.Build(options, width, height)) {
        state.SkipWithError("could not build the FFmpeg graph");
        return;
    }
    std::vector<AVFrame*> planar = PlanarFrames(*frames, width, height);
    AVFrame* result = av_frame_alloc();
    int64_t pts = 0;
    size_t next = 0;
    for (auto _ : state) {
        AVFrame* f = planar[next++ % planar.size()];
        f->pts = pts++;
        // The source keeps its reference, so delogo writes a new frame as the effect does.
        if (av_buffersrc_add_frame_flags(g.source, f, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            state.SkipWithError("the FFmpeg graph refused a frame");
            break;
        }
        while (av_buffersink_get_frame(g.sink, result) >= 0) {
            benchmark::DoNotOptimize(result->data[0]);
            av_frame_unref(result);
        }
    }
    av_frame_free(&result);
    for (AVFrame* f : planar) av_frame_free(&f);
}

}  // namespace

void RegisterSpeckloPeer(const std::string& name, const std::vector<std::vector<uint8_t>>* frames, int width,
                         int height, int x, int y, int w, int h) {
    char options[128];
    std::snprintf(options, sizeof options, "x=%d:y=%d:w=%d:h=%d", x, y, w, h);
    const std::string o = options;
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { RunPeer(s, o, frames, width, height); })
        ->Unit(benchmark::kMicrosecond);
}
