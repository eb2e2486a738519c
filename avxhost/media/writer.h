// Rendered frames out to any target FFmpeg can write, the format chosen from
// the name. ".mkv" and ".nut" default to FFV1 keeping blue, green, red and
// alpha exactly; a name with a frame number pattern ("out/%04d.png") writes
// one picture per frame, numbered from 1 as FFmpeg does.
//
// Nothing appears under the target's name until Finish: the writer works on
// hidden temporary files beside it, and a writer dropped before Finish (a
// failed render) removes them.
#pragma once

#include <memory>
#include <string>

#include "clip.h"
#include "picture.h"

namespace avxhost {

struct WriterOptions {
    int width = 0, height = 0;
    Rational rate = {25, 1};
    int fieldOrder = -1;  // -1 progressive, 0 top field first, 1 bottom field first
    std::string codec;    // an FFmpeg encoder name; empty: the default for the target
};

class MediaWriter {
public:
    // Throws Error naming the target: no format for its name, its folder
    // missing or not writable, an unknown codec, a size the codec refuses.
    static std::unique_ptr<MediaWriter> Open(const std::string& target, const WriterOptions& options);
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // Frames in order, each of the size given at Open.
    void Write(const Picture& frame);
    // The same, without a copy where the encoder takes the pixels as they
    // are: then frame is lent to the encoder and left empty, and
    // TakeReturned gives it back once the encoder has let go of it.
    void Hand(Picture& frame);
    // A lent picture the encoder is done with; an empty one when there is none.
    Picture TakeReturned();
    // Flushes the encoder, closes the file and only then gives it its name.
    void Finish();

    int FramesWritten() const;
    // The encoder in use (for messages and logs), e.g. "ffv1".
    std::string CodecName() const;

    struct State;
    struct Returned;

private:
    explicit MediaWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> mState;
};

}  // namespace avxhost
