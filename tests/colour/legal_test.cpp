// Legal as a broadcast engineer measures it: the avxhost program legalises a
// picture of full-range extremes and FFmpeg's signalstats filter measures
// the luma it wrote. The picture's bytes are studio codes (16 black, 235
// white), so they are measured as they stand: a full-range BT.601 matrix.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

std::string Shell(const std::string& command, int* code) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The smallest YMIN and largest YMAX over every frame of the media.
void MeasureLuma(const std::string& media, int* low, int* high) {
    int code = 0;
    const std::string out = Shell(
        "ffmpeg -v error -i '" + media +
            "' -vf format=bgra,scale=out_range=full:out_color_matrix=bt601,format=yuvj444p,"
            "signalstats,metadata=print:file=- -f null -",
        &code);
    ASSERT_EQ(code, 0) << out;
    *low = 255, *high = 0;
    int frames = 0;
    for (size_t at = 0; (at = out.find("lavfi.signalstats.Y", at)) != std::string::npos; at++) {
        const std::string key = out.substr(at + 19, 4);
        const int v = std::stoi(out.substr(out.find('=', at) + 1));
        if (key == "MIN=") *low = std::min(*low, v), frames++;
        if (key == "MAX=") *high = std::max(*high, v);
    }
    ASSERT_GT(frames, 0) << out;
}

TEST(ChromaltLegal, LegalisedFullRangeBarsMeasureInsideStudioRange) {
    const std::string dir = ::testing::TempDir() + "/chromalt_legal";
    int code = 0;
    Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'", &code);
    const std::string source = "lavfi:smptehdbars=size=320x240:rate=25:duration=0.2";
    const std::string plain = dir + "/plain.mkv", legal = dir + "/legal.mkv";

    std::string out = Shell(std::string(AVXHOST) + " render '" + CHROMALT_PLUGIN_PATH + "' -i " + source +
                                " -o " + plain + " --set rgbGainEnable=true",
                            &code);
    ASSERT_EQ(code, 0) << out;
    out = Shell(std::string(AVXHOST) + " render '" + CHROMALT_PLUGIN_PATH + "' -i " + source + " -o " +
                    legal + " --set legalizeEnable=true --set whiteClip=100 --set blackClip=0" +
                    " --set chromaLimit=100 --set brightChroma=100 --set darkChroma=0",
                &code);
    ASSERT_EQ(code, 0) << out;

    int low = 0, high = 0;
    // Without legalising the bars reach far past both ends ...
    MeasureLuma(plain, &low, &high);
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 235);
    // ... legalised, they stay inside 16 .. 235.
    MeasureLuma(legal, &low, &high);
    EXPECT_GE(low, 16);
    EXPECT_LE(high, 235);
}

// The project's host description reaches the effect before it is made: on a
// studio-range host a picked 0.5 grey is byte 16 + 127 x 219 / 255 = 125,
// too far from a 128 grey to select it; elsewhere it is 127, one code off:
// (2039 + 16 - 2056) x 4095 / 16 + 4095 = 3840, mask byte 239.
TEST(ChromaltLegal, ProjectHostDescriptionSetsStudioRange) {
    const std::string dir = ::testing::TempDir() + "/chromalt_host";
    int code = 0;
    Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'", &code);
    for (const char* third : {"Xpress Pro", ""}) {
        const std::string project = dir + "/p.json", picture = dir + "/mask.png";
        FILE* f = std::fopen(project.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "{\"effect\": \"%s\", \"inputs\": {\"input\": "
                     "\"lavfi:color=c=0x808080:size=32x24:rate=25:duration=0.12\"},"
                     " \"parameters\": {\"sourceEnable0\": true, \"viewSpecial\": true,"
                     " \"view\": \"Select Mask\"}, \"host\": {\"description\": [\"Editor\", \"1\","
                     " \"%s\", \"\"]}}",
                     CHROMALT_PLUGIN_PATH, third);
        std::fclose(f);
        std::string out = Shell(std::string(AVXHOST) + " render " + project + " -o " + picture + " --frames 0-0", &code);
        ASSERT_EQ(code, 0) << out;
        out = Shell("ffmpeg -v error -i " + picture + " -f rawvideo -pix_fmt gray -frames:v 1 - | od -An -tu1 -N1", &code);
        EXPECT_EQ(std::stoi(out), *third ? 0 : 239) << third;
    }
}

}  // namespace
