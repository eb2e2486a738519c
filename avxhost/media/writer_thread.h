// A MediaWriter on a thread of its own: the caller hands over a rendered frame
// and goes on rendering the next while the frame is converted and encoded.
// Frames are encoded in the order given, by the same writer, so the output
// is the same to the byte as writing them one after another.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "writer.h"

namespace avxhost {

class WriterThread {
public:
    // At most `depth` frames wait for the encoder; Write blocks beyond that,
    // so memory stays bounded however far the renderer runs ahead.
    WriterThread(std::unique_ptr<MediaWriter> writer, int depth = 3);
    // Without Finish, stops the thread and drops the writer, which takes
    // back everything written (a failed or interrupted render).
    ~WriterThread();
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Takes the frame's pixels and leaves the caller a picture of the same
    // size to render the next frame into (no copy, no fresh allocation once
    // the pool is full). Rethrows the encoder's error, if it had one.
    void Write(Picture& frame);
    // Waits for every frame to be encoded, then finishes the file.
    void Finish();

    MediaWriter& Writer() { return *mWriter; }

private:
    void Work();
    void RethrowFailure();

    std::unique_ptr<MediaWriter> mWriter;
    const size_t mDepth;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<Picture> mQueue;   // frames waiting for the encoder, oldest first
    std::vector<Picture> mSpare;  // encoded frames' pictures, for the renderer to reuse
    bool mEncoding = false;       // the worker holds a frame outside the queue
    bool mStop = false;
    std::exception_ptr mFailure;
    std::thread mWorker;
};

}  // namespace avxhost
