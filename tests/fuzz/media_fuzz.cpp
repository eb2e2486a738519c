// The media layer's own logic on small mutated files: frame counting, field
// order and rate reading, seeking and random access, and the numbering of
// picture sequences, with FFmpeg's libraries doing the decoding.
//
// Input layout: byte 0 chooses the form and the field order the caller
// claims; then either
//   a media file: byte 1 picks its name's extension, the rest is the file;
//   a picture sequence: bytes 1..8 are a mask of which of 64 numbers exist,
//   byte 9 shifts the numbering, the rest is the content of every picture.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "error.h"
#include "fuzz_target.h"
#include "reader.h"

using namespace avxhost;
namespace fs = std::filesystem;

namespace {

const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        char name[] = "/tmp/avx-media-fuzz-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return fs::path(name);
    }();
    return dir;
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Reads the frames a render touches first: the first, the last, one in the
// middle (a seek) and the second (a seek back).
void Exercise(Clip& clip) {
    const int n = clip.FrameCount();
    clip.FieldOrder();
    clip.Rate();
    for (int frame : {0, n - 1, n / 2, 1}) {
        if (frame < 0 || frame >= n) continue;
        auto picture = clip.Frame(frame);
        if (picture->width != clip.Width() || picture->height != clip.Height()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const fs::path& dir = ScratchDir();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());

    OpenOptions options;
    options.fieldOrder = (data[0] >> 1) % 3 - 1;
    std::string media;
    if ((data[0] & 1) == 0) {
        static const char* extensions[] = {".nut", ".mkv", ".y4m", ".ts", ".png", ".avi", ".mov", ""};
        media = (dir / (std::string("clip") + extensions[data[1] % 8])).string();
        WriteFile(media, data + 2, size - 2);
    } else {
        if (size < 10) return 0;
        uint64_t mask = 0;
        for (int i = 0; i < 8; i++) mask |= static_cast<uint64_t>(data[1 + i]) << (8 * i);
        const int shift = data[9] * 37;
        for (int i = 0; i < 64; i++) {
            if (!(mask >> i & 1)) continue;
            char name[32];
            std::snprintf(name, sizeof name, "%04d.png", shift + i);
            WriteFile(dir / name, data + 10, size - 10);
        }
        media = (dir / "%04d.png").string();
    }
    try {
        auto clip = OpenClip(media, options);
        Exercise(*clip);
        Explain(Error(std::to_string(clip->FrameCount()) + " frames of " + std::to_string(clip->Width()) + "x" +
                      std::to_string(clip->Height()) + ", field order " + std::to_string(clip->FieldOrder())));
    } catch (const Error& e) {
        Explain(e);
    }
    return 0;
}
