/*
 * Times one FFmpeg filter placed between a buffer source and a buffersink, on one thread.
 * TimeFilter builds the chain from the first frame's size and format and pushes any untimed
 * prefill frames. Then each iteration pushes one frame and drains every finished output.
 */
#include "filter_chain.h"

#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

// Both free calls do nothing on null, so a chain whose Build failed early still destructs.
FilterChain::~FilterChain() {
    av_frame_free(&mResult);
    avfilter_graph_free(&mGraph);
}

bool FilterChain::Build(const char* filter, const std::string& options, int width, int height, AVPixelFormat format,
                        AVRational timeBase) {
    mGraph = avfilter_graph_alloc();
    mResult = av_frame_alloc();
    if (mGraph == nullptr || mResult == nullptr) return false;
    mGraph->nb_threads = 1;
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", width, height,
                  format, timeBase.num, timeBase.den);
    AVFilterContext* middle = nullptr;
    // Stops at the first failing step. Anything already created stays in mGraph and is freed along
    // with it.
    return avfilter_graph_create_filter(&mSource, avfilter_get_by_name("buffer"), "in", args, nullptr, mGraph) >= 0 &&
           avfilter_graph_create_filter(&middle, avfilter_get_by_name(filter), filter, options.c_str(), nullptr,
                                        mGraph) >= 0 &&
           avfilter_graph_create_filter(&mSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, mGraph) >=
               0 &&
           avfilter_link(mSource, 0, middle, 0) >= 0 && avfilter_link(middle, 0, mSink, 0) >= 0 &&
           avfilter_graph_config(mGraph, nullptr) >= 0;
}

bool FilterChain::Push(AVFrame* frame) {
    // KEEP_REF leaves the caller's reference in place, so the same frames can be pushed again on
    // later iterations.
    return av_buffersrc_add_frame_flags(mSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

void FilterChain::Drain() {
    // Stops once the sink returns an error, as it does when the filter needs more input.
    while (av_buffersink_get_frame(mSink, mResult) >= 0) {
        benchmark::DoNotOptimize(mResult->data[0]);
        av_frame_unref(mResult);
    }
}

AVFrame* NewPeerFrame(AVPixelFormat format, int width, int height) {
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    return f;
}

void TimeFilter(benchmark::State& state, const char* filter, const std::string& options, std::vector<AVFrame*> frames,
                AVRational timeBase, int prefill) {
    FilterChain chain;
    const AVFrame* first = frames.empty() ? nullptr : frames[0];
    int64_t pts = 0;
    auto push = [&]() {
        // Cycles through the frames while pts keeps rising. With 8 frames, pts 9 pushes frames[1]
        // stamped 9.
        AVFrame* f = frames[static_cast<size_t>(pts) % frames.size()];
        f->pts = pts++;
        return chain.Push(f);
    };
    if (first == nullptr ||
        !chain.Build(filter, options, first->width, first->height, static_cast<AVPixelFormat>(first->format),
                     timeBase)) {
        state.SkipWithError("could not build the FFmpeg graph");
    } else {
        bool refused = false;
        // A refusal here ends the prefill and makes the first timed iteration skip with an error.
        for (int i = 0; i < prefill && !refused; i++) {
            refused = !push();
            chain.Drain();
        }
        for (auto _ : state) {
            if (refused || !push()) {
                state.SkipWithError("the FFmpeg graph refused a frame");
                break;
            }
            chain.Drain();
        }
    }
    // Runs on every path, including a failed Build.
    for (AVFrame* f : frames) av_frame_free(&f);
}
