// The progress line of a long render, shown only on a terminal, and a console
// that writes the effect's lines without tearing that line.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace avxhost {

class Progress {
public:
    Progress(int total, bool show);
    void Update(int done);
    // Clears the line so that other text can be written.
    void Clear();
    void Finish();
    double Seconds() const;

private:
    int mTotal;
    bool mShow;
    bool mDrawn = false;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mLast;
};

}  // namespace avxhost
