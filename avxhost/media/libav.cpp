#include "libav.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace avxhost::libav {

namespace {

// FFmpeg logs from codec threads too, so the lines are kept under a lock.
// A line may come in pieces; only whole lines count.
std::mutex gLogMutex;
std::string gPartLine;
std::string gFirstLine;

void KeepFirstErrorLine(void*, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_ERROR)
        return;
    // Without the "[context @ address]" prefix: the user needs the words only.
    char piece[1024];
    vsnprintf(piece, sizeof piece, fmt, args);
    std::lock_guard<std::mutex> lock(gLogMutex);
    gPartLine += piece;
    if (gPartLine.empty() || gPartLine.back() != '\n')
        return;
    while (!gPartLine.empty() && (gPartLine.back() == '\n' || gPartLine.back() == '\r' || gPartLine.back() == ' '))
        gPartLine.pop_back();
    // The first error usually names the cause; later ones report its effects.
    if (gFirstLine.empty())
        gFirstLine = gPartLine;
    gPartLine.clear();
}

}  // namespace

void Setup() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(KeepFirstErrorLine);
        avdevice_register_all();
    });
}

void ForgetLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gPartLine.clear();
    gFirstLine.clear();
}

std::string ErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    std::string text = buf;
    std::string first;
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        first = gFirstLine;
    }
    if (!first.empty() && first.find(text) == std::string::npos)
        text += " (" + first + ")";
    return text;
}

}  // namespace avxhost::libav
