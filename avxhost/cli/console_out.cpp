#include <cerrno>
#include <cstring>

#include "commands.h"

namespace avxhost {

ConsoleOut::ConsoleOut(const std::string& file) {
    if (file.empty()) return;
    mFile = std::fopen(file.c_str(), "w");
    if (mFile == nullptr) throw Error("cannot write console file " + file + ": " + std::strerror(errno));
}

ConsoleOut::~ConsoleOut() {
    if (mFile != nullptr) std::fclose(mFile);
}

void ConsoleOut::Write(const std::string& entry) {
    // Every entry is one line of the console: one that does not end its line
    // (some effects' messages do not) is ended here, so the next entry does
    // not run on from it.
    const std::string text = entry.empty() || entry.back() == '\n' ? entry : entry + "\n";
    if (mFile != nullptr) {
        std::fputs(text.c_str(), mFile);
        std::fflush(mFile);
        return;
    }
    if (beforeWrite) beforeWrite();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace avxhost
