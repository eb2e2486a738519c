// A source of frames attached to an effect input. The runtime asks for any
// frame in any order; the media layer reads real files, tests make their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "picture.h"

namespace avxhost {

struct Rational {
    int num = 0;
    int den = 1;
    double Value() const { return den != 0 ? static_cast<double>(num) / den : 0.0; }
};

class Clip {
public:
    virtual ~Clip() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // Frame rate as the source states it; 0/1 when it says nothing.
    virtual Rational Rate() const { return {0, 1}; }
    // The field shown first in time: 0 top field first, 1 bottom first, -1 progressive or unknown.
    virtual int FieldOrder() const { return -1; }
    // Frame n (0 .. FrameCount() - 1) as blue, green, red, alpha. Throws Error on failure.
    virtual std::shared_ptr<const Picture> Frame(int n) = 0;
    // A short name for messages (the file or source it reads).
    virtual std::string Name() const { return "clip"; }
};

// A clip held in memory, for tests and generated material.
class MemoryClip : public Clip {
public:
    MemoryClip(std::vector<Picture> frames, Rational rate = {25, 1}, int fieldOrder = -1);
    int Width() const override;
    int Height() const override;
    int FrameCount() const override;
    Rational Rate() const override { return mRate; }
    int FieldOrder() const override { return mFieldOrder; }
    std::shared_ptr<const Picture> Frame(int n) override;
    // How many times each frame was asked for.
    const std::vector<int>& Reads() const { return mReads; }

private:
    std::vector<std::shared_ptr<const Picture>> mFrames;
    Rational mRate;
    int mFieldOrder;
    std::vector<int> mReads;
};

}  // namespace avxhost
