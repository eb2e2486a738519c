// One FFmpeg filter between a buffer source and a sink, on one thread as the
// effects run: what every peer in this folder times beside an effect.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVFilterGraph;
struct AVFilterContext;

class FilterChain {
public:
    FilterChain() = default;
    FilterChain(const FilterChain&) = delete;
    FilterChain& operator=(const FilterChain&) = delete;
    ~FilterChain();

    bool Build(const char* filter, const std::string& options, int width, int height, AVPixelFormat format,
               AVRational timeBase = {1, 25});
    // The caller keeps its reference, so the filter writes a new frame as the
    // effect does.
    bool Push(AVFrame* frame);
    // Takes (and drops) every frame the filter has finished.
    void Drain();

private:
    AVFilterGraph* mGraph = nullptr;
    AVFilterContext* mSource = nullptr;
    AVFilterContext* mSink = nullptr;
    AVFrame* mResult = nullptr;
};

// A frame of `format` with its buffers, for the peers' conversions.
AVFrame* NewPeerFrame(AVPixelFormat format, int width, int height);

// Times `filter` over `frames`, taken in turn, one frame in per iteration.
// `prefill` frames go through first, untimed, for filters that look ahead.
// Frees the frames when done.
void TimeFilter(benchmark::State& state, const char* filter, const std::string& options, std::vector<AVFrame*> frames,
                AVRational timeBase = {1, 25}, int prefill = 0);
