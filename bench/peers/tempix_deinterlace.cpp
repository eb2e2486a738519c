#include "tempix_deinterlace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// A one-filter graph: buffer -> filter -> sink, on one thread like the effect.
struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    bool Build(const char* filter, const std::string& options, int width, int height) {
        graph = avfilter_graph_alloc();
        if (graph == nullptr) return false;
        graph->nb_threads = 1;
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1001/30000:pixel_aspect=1/1",
                      width, height, AV_PIX_FMT_GBRP);
        AVFilterContext* deinterlace = nullptr;
        return avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&deinterlace, avfilter_get_by_name(filter), filter, options.c_str(),
                                            nullptr, graph) >= 0 &&
               avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                            graph) >= 0 &&
               avfilter_link(source, 0, deinterlace, 0) >= 0 && avfilter_link(deinterlace, 0, sink, 0) >= 0 &&
               avfilter_graph_config(graph, nullptr) >= 0;
    }
    ~Graph() { avfilter_graph_free(&graph); }
};

// The benchmark's frames as planar green, blue, red (the filters do not take
// packed BGRA); the conversion is done once, outside the timing.
std::vector<AVFrame*> PlanarFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                                   bool bottomFirst) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_GBRP;
        f->width = width;
        f->height = height;
        f->interlaced_frame = 1;
        f->top_field_first = bottomFirst ? 0 : 1;
        av_frame_get_buffer(f, 0);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
                f->data[0][y * f->linesize[0] + x] = p[1];
                f->data[1][y * f->linesize[1] + x] = p[0];
                f->data[2][y * f->linesize[2] + x] = p[2];
            }
        out.push_back(f);
    }
    return out;
}

void RunPeer(benchmark::State& state, const char* filter, const std::string& options,
             const std::vector<std::vector<uint8_t>>* frames, int width, int height, bool bottomFirst) {
    Graph g;
    if (!g.Build(filter, options, width, height)) {
        state.SkipWithError("could not build the FFmpeg graph");
        return;
    }
    std::vector<AVFrame*> planar = PlanarFrames(*frames, width, height, bottomFirst);
    AVFrame* result = av_frame_alloc();
    int64_t pts = 0;
    size_t next = 0;
    auto push = [&]() {
        AVFrame* f = planar[next++ % planar.size()];
        f->pts = pts++;
        return av_buffersrc_add_frame_flags(g.source, f, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
    };
    // The filters look one frame ahead: fill the pipe first.
    for (int i = 0; i < 3; i++) {
        if (!push()) {
            state.SkipWithError("the FFmpeg graph refused a frame");
            return;
        }
        while (av_buffersink_get_frame(g.sink, result) >= 0) av_frame_unref(result);
    }
    for (auto _ : state) {
        if (!push()) break;
        while (av_buffersink_get_frame(g.sink, result) >= 0) {
            benchmark::DoNotOptimize(result->data[0]);
            av_frame_unref(result);
        }
    }
    av_frame_free(&result);
    for (AVFrame* f : planar) av_frame_free(&f);
}

}  // namespace

void RegisterTempixPeers(const std::vector<std::vector<uint8_t>>* frames, int width, int height,
                         bool bottomFirst) {
    // One output frame per input frame, as the effect renders one frame.
    const std::string parity = bottomFirst ? "bff" : "tff";
    benchmark::RegisterBenchmark("peer/w3fdif", [=](benchmark::State& s) {
        RunPeer(s, "w3fdif", "mode=frame:parity=" + parity, frames, width, height, bottomFirst);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("peer/bwdif", [=](benchmark::State& s) {
        RunPeer(s, "bwdif", "mode=send_frame:parity=" + parity, frames, width, height, bottomFirst);
    })->Unit(benchmark::kMicrosecond);
}
