/*
 * Runs the writer on a worker thread fed through a bounded queue that one mutex and condition
 * variable guard. Write waits for room, queues the caller's frame and hands back a pooled picture
 * of the same size. Work hands each frame to the writer and pools the pictures it gets back; on an
 * error it keeps the error and stops. Finish waits until nothing is queued or encoding, then joins
 * the worker before finishing the writer.
 */
#include "writer_thread.h"

namespace avxhost {

WriterThread::WriterThread(std::unique_ptr<MediaWriter> writer, int depth)
    : mWriter(std::move(writer)), mDepth(static_cast<size_t>(depth < 1 ? 1 : depth)) {
    mWorker = std::thread(&WriterThread::Work, this);
}

WriterThread::~WriterThread() {
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStop = true;
    }
    mChanged.notify_all();
    if (mWorker.joinable()) mWorker.join();
}

void WriterThread::Work() {
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mChanged.wait(lock, [&] { return mStop || !mQueue.empty(); });
        // Stop is checked before the queue, so the destructor abandons frames still waiting.
        if (mStop) return;
        Picture frame = std::move(mQueue.front());
        mQueue.pop_front();
        // Lets Finish tell an empty queue from a frame still being encoded.
        mEncoding = true;
        // Unlocked during Hand so Write can queue the next frame meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            mWriter->Hand(frame);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        mEncoding = false;
        // Hand leaves frame empty (width 0) when it lends the pixels; otherwise the picture goes
        // straight back to the pool.
        if (frame.width > 0) mSpare.push_back(std::move(frame));
        for (Picture back = mWriter->TakeReturned(); back.width > 0; back = mWriter->TakeReturned())
            mSpare.push_back(std::move(back));
        if (failure) {
            // Later frames cannot follow a lost one: drop them and stop.
            mFailure = failure;
            mQueue.clear();
            mChanged.notify_all();
            return;
        }
        mChanged.notify_all();
    }
}

void WriterThread::RethrowFailure() {
    if (mFailure) std::rethrow_exception(mFailure);
}

void WriterThread::Write(Picture& frame) {
    std::unique_lock<std::mutex> lock(mLock);
    mChanged.wait(lock, [&] { return mFailure || mQueue.size() < mDepth; });
    RethrowFailure();
    Picture next;
    for (size_t i = 0; i < mSpare.size(); i++) {
        if (mSpare[i].width == frame.width && mSpare[i].height == frame.height) {
            next = std::move(mSpare[i]);
            mSpare.erase(mSpare.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // No spare picture of this size, so a new one is allocated.
    if (next.width != frame.width || next.height != frame.height) next = Picture(frame.width, frame.height);
    mQueue.push_back(std::move(frame));
    frame = std::move(next);
    mChanged.notify_all();
}

void WriterThread::Finish() {
    {
        std::unique_lock<std::mutex> lock(mLock);
        // Also wakes on a failure, since a stopped worker would never empty the queue.
        mChanged.wait(lock, [&] { return mFailure || (mQueue.empty() && !mEncoding); });
        RethrowFailure();
        mStop = true;
    }
    mChanged.notify_all();
    // The writer is finished only after the join, so Finish never overlaps a Hand.
    mWorker.join();
    mWriter->Finish();
}

}  // namespace avxhost
