// The one entry point every fuzz target defines. libFuzzer calls it with
// mutated inputs; replay_main.cpp calls it with the kept corpus and crashes,
// so `./run test` replays them without a fuzzing engine.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#include <cstdio>
#include <cstdlib>
#include <exception>

// With AVX_FUZZ_VERBOSE set, a target says what became of each input (for
// looking after the corpus); quiet otherwise, as fuzzing wants.
inline void Explain(const std::exception& what) {
    static const bool verbose = std::getenv("AVX_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "  %s\n", what.what());
}
