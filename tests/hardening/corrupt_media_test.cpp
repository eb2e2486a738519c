// Damaged and awkward media: each gives one clear avxhost line and leaves no
// output behind, or renders a defined result; never a crash.
#include <filesystem>

#include "cli_run.h"

using cli::Avxhost;
using cli::Quote;
using cli::Shell;

namespace {

struct Media {
    const char* name;
    // Makes the media in DIR and answers what to hand avxhost.
    std::string (*make)(const std::string& dir);
    bool renders;  // a defined result rather than a refusal
};

std::string Ffmpeg(const std::string& args) {
    auto r = Shell("ffmpeg -v error -y " + args);
    EXPECT_EQ(r.code, 0) << r.out;
    return r.out;
}

std::string Empty(const std::string& dir) {
    cli::WriteFile(dir + "/empty.mkv", "");
    return dir + "/empty.mkv";
}

// Half of a lossless file: its header and first frames are intact.
std::string Truncated(const std::string& dir) {
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=0.4 -c:v ffv1 -g 1 " + Quote(dir + "/whole.mkv"));
    std::string bytes = cli::ReadFile(dir + "/whole.mkv");
    cli::WriteFile(dir + "/truncated.mkv", bytes.substr(0, bytes.size() / 2));
    return dir + "/truncated.mkv";
}

// Pictures 1, 2, 3, 5 and 6 (FFmpeg numbers from 1): number 4 is missing. A
// render must not pass over a lost picture in silence.
std::string MissingNumber(const std::string& dir) {
    Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=25:duration=0.24 " + Quote(dir + "/%04d.png"));
    std::filesystem::remove(dir + "/0004.png");
    return dir + "/%04d.png";
}

// Three pictures of 32x24, then three of 48x36: the clip keeps its first
// size and the later pictures are scaled to it.
std::string SizeChange(const std::string& dir) {
    Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=25:duration=0.12 " + Quote(dir + "/a%d.png"));
    Ffmpeg("-f lavfi -i testsrc=size=48x36:rate=25:duration=0.12 " + Quote(dir + "/b%d.png"));
    Shell("cd " + Quote(dir) + " && for i in 1 2 3; do mv a$i.png $i.png; mv b$i.png $((i + 3)).png; done");
    return dir + "/%d.png";
}

std::string Frames(const std::string& media) {
    return Shell("ffprobe -v quiet -count_frames -show_entries stream=nb_read_frames,width -of csv=p=0 " +
                 Quote(media)).out;
}

std::string AudioOnly(const std::string& dir) {
    Ffmpeg("-f lavfi -i sine=frequency=440:duration=0.5 " + Quote(dir + "/tone.wav"));
    return dir + "/tone.wav";
}

class CorruptMedia : public ::testing::TestWithParam<Media> {};

TEST_P(CorruptMedia, OneClearLineOrADefinedResult) {
    const Media& m = GetParam();
    const std::string dir = cli::Folder(std::string("corrupt_") + m.name);
    const std::string media = m.make(dir);
    const std::string out = dir + "/out.mkv";
    auto r = Avxhost("render Tempix -i " + Quote(media) + " -o " + Quote(out) + " --set outputMode=Progressive" +
                     " --console " + Quote(dir + "/console.txt"));
    if (m.renders) {
        // Every frame FFmpeg itself gets out of the media, at its first size.
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(Frames(out), Frames(media));
    } else {
        EXPECT_EQ(r.code, 1) << r.out;
        ASSERT_EQ(r.out.rfind("avxhost: ", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "more than one line:\n" << r.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

INSTANTIATE_TEST_SUITE_P(Media, CorruptMedia,
                         ::testing::Values(Media{"empty", Empty, false}, Media{"truncated", Truncated, true},
                                           Media{"missing_number", MissingNumber, false},
                                           Media{"size_change", SizeChange, true},
                                           Media{"no_video", AudioOnly, false}),
                         [](const ::testing::TestParamInfo<Media>& info) { return std::string(info.param.name); });

}  // namespace
