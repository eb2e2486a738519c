/*
 * Draws a one-line frame counter with rate and time left on standard error, redrawn in place.
 * Clear erases it before other text is written, and Finish ends it with a newline.
 */
#include "progress.h"

namespace avxhost {

Progress::Progress(int total, bool show)
    : mTotal(total), mShow(show), mStart(std::chrono::steady_clock::now()), mLast(mStart) {}

double Progress::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
}

void Progress::Update(int done) {
    if (!mShow) return;
    auto now = std::chrono::steady_clock::now();
    // A few redraws a second are enough to read.
    if (done < mTotal && mDrawn && now - mLast < std::chrono::milliseconds(200)) return;
    mLast = now;
    double elapsed = Seconds();
    double fps = elapsed > 0 ? done / elapsed : 0;
    // For example, 50 of 200 frames after 10 s gives 5 fps, and 150/5 + 0.5 truncates to 30, shown
    // as 0:30.
    int left = fps > 0 ? static_cast<int>((mTotal - done) / fps + 0.5) : 0;
    std::fprintf(stderr, "\r\033[Kframe %d/%d  %.1f fps  %d:%02d left", done, mTotal, fps, left / 60,
                 left % 60);
    std::fflush(stderr);
    mDrawn = true;
}

void Progress::Clear() {
    if (!mDrawn) return;
    std::fprintf(stderr, "\r\033[K");
    mDrawn = false;
}

void Progress::Finish() {
    if (mDrawn) {
        std::fprintf(stderr, "\n");
        mDrawn = false;
    }
}

}  // namespace avxhost
