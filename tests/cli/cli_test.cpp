// avxhost end to end: real media in and out, checked with FFmpeg's own decoding.
#include <nlohmann/json.hpp>

#include "cli_run.h"

using cli::Avxhost;
using cli::Quote;
using cli::Shell;

namespace {

// The probe plug-in's location comes from the build as PROBE_PLUGIN.
const std::string kProbe = PROBE_PLUGIN;

// A lossless RGB source made by FFmpeg from its test pattern.
std::string MakeSource(const std::string& dir, const std::string& extra_filters = "",
                       const std::string& extra_options = "") {
    // 0.4 s at 25 frames per second gives the 10 frames checked later, at 64 x 48.
    std::string src = dir + "/src.mkv";
    auto r = Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25:duration=0.4 " +
                   (extra_filters.empty() ? "" : "-vf " + extra_filters + " ") +
                   "-c:v ffv1 -pix_fmt bgra " + extra_options + " " + Quote(src));
    // EXPECT rather than ASSERT, so the path is still returned and later steps fail on their own.
    EXPECT_EQ(r.code, 0) << r.out;
    return src;
}

}  // namespace

TEST(Cli, RendersAClipThroughTheEffectToTheBit) {
    std::string dir = cli::Folder("render");
    std::string src = MakeSource(dir);
    auto r = Avxhost("render " + Quote(kProbe) + " -i " + Quote(src) + " -o " + Quote(dir + "/out.mkv") +
                     " --set mode=Invert --console " + Quote(dir + "/console.txt"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("10 frames 64x48 at 25/1 (ffv1)"), std::string::npos) << r.out;
    EXPECT_EQ(cli::Probe(dir + "/out.mkv", "width,height"), "width=64\nheight=48\n");

    std::string in = cli::DecodeBGRA(src), out = cli::DecodeBGRA(dir + "/out.mkv");
    // 10 frames of 64 x 48 pixels at 4 bytes each is 122880 bytes.
    ASSERT_EQ(in.size(), 10u * 64 * 48 * 4);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); i++) {
        // Byte 3 of each pixel, alpha, must pass through untouched. The other three are inverted,
        // so 200 becomes 55.
        uint8_t want = i % 4 == 3 ? in[i] : static_cast<uint8_t>(255 - static_cast<uint8_t>(in[i]));
        ASSERT_EQ(static_cast<uint8_t>(out[i]), want) << "byte " << i;
    }
    // The console lines went to the file, in order, one set per frame.
    std::string console = cli::ReadFile(dir + "/console.txt");
    // rfind with position 0 only matches at the very start, so this checks that the file begins
    // with frame 0.
    EXPECT_EQ(console.rfind("frame=0 field=2 mode=3", 0), 0u) << console;
    EXPECT_NE(console.find("frame=9 field=2"), std::string::npos);
}

TEST(Cli, InterlacedRenderKeepsFieldOrderAndLines) {
    std::string dir = cli::Folder("interlaced");
    // The filter and the option both mark the source as bottom field first.
    std::string src = MakeSource(dir, "setfield=bff", "-field_order bb");
    ASSERT_EQ(cli::Probe(src, "field_order"), "field_order=bb\n");
    std::string out = dir + "/out.mkv";
    auto r = Avxhost("render " + Quote(kProbe) + " -i " + Quote(src) + " -o " + Quote(out) + " --console " +
                     Quote(dir + "/console.txt"));
    ASSERT_EQ(r.code, 0) << r.out;
    // The even (bottom) field came first, and each field was rendered on its own.
    std::string console = cli::ReadFile(dir + "/console.txt");
    EXPECT_EQ(console.rfind("frame=0 field=1", 0), 0u) << console.substr(0, 200);
    // Each 48-line frame splits into two fields of 24 lines.
    EXPECT_NE(console.find("input=64x24 output=64x24"), std::string::npos);
    EXPECT_EQ(cli::Probe(out, "field_order"), "field_order=bb\n");
    // With no --set, mode stays at its default, Copy, so the output must decode to the same bytes
    // as the source.
    EXPECT_EQ(cli::DecodeBGRA(out), cli::DecodeBGRA(src));
}

// Encoding runs behind the effect on a thread of its own; --serial encodes
// each frame before the next is rendered. Both give the same frames, also on
// interlaced 4:2:0 material read one field at a time.
TEST(Cli, EncodingBehindTheEffectWritesWhatSerialRenderingWrites) {
    std::string dir = cli::Folder("behind");
    std::string src = dir + "/src.mkv";
    // 54 lines give two fields of 27 lines each, and one second at 25 frames per second gives 25
    // frames.
    auto made = Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x54:rate=25:duration=1 "
                      "-vf setfield=tff -c:v ffv1 -pix_fmt yuv420p -field_order tt " + Quote(src));
    ASSERT_EQ(made.code, 0) << made.out;
    // The empty mode writes behind.mkv and " --serial" writes serial.mkv; *mode is false only for
    // the empty string.
    for (const char* mode : {"", " --serial"}) {
        auto r = Avxhost("render " + Quote(kProbe) + " -i " + Quote(src) + " -o " +
                         Quote(dir + (*mode ? "/serial.mkv" : "/behind.mkv")) + " --set mode=Invert --console " +
                         Quote(dir + "/console.txt") + mode);
        ASSERT_EQ(r.code, 0) << r.out;
    }
    std::string behind = cli::DecodeBGRA(dir + "/behind.mkv"), serial = cli::DecodeBGRA(dir + "/serial.mkv");
    EXPECT_EQ(behind.size(), 25u * 64 * 54 * 4);
    EXPECT_TRUE(behind == serial);
}

TEST(Cli, PictureSequencesInAndOut) {
    std::string dir = cli::Folder("sequence");
    Shell("mkdir -p " + Quote(dir + "/frames"));
    // 0.2 s at 25 frames per second gives 5 pictures, which the loop below reads as 001 to 005.
    auto made = Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=40x30:rate=25:duration=0.2 " +
                      Quote(dir + "/frames/%03d.png"));
    ASSERT_EQ(made.code, 0) << made.out;
    auto r = Avxhost("render " + Quote(kProbe) + " -i " + Quote(dir + "/frames/%03d.png") + " -o " +
                     Quote(dir + "/out/%03d.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    for (int n = 1; n <= 5; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.png", n);
        EXPECT_EQ(cli::DecodeBGRA(dir + "/out" + name), cli::DecodeBGRA(dir + "/frames" + name)) << name;
    }
    // ls exits nonzero for a missing file, so this checks that no sixth picture was written.
    EXPECT_NE(Shell("ls " + Quote(dir + "/out/006.png")).code, 0);
}

TEST(Cli, InfoJsonListsEveryParameter) {
    // Standard error is dropped so that only the JSON on standard output is parsed.
    auto r = Shell(std::string(AVXHOST) + " info --json " + Quote(kProbe) + " 2>/dev/null");
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["models"].size(), 2u);
    const auto& m = j["models"][0];
    EXPECT_EQ(m["name"], "Probe");
    EXPECT_EQ(m["inputs"][1]["required"], false);
    std::vector<std::string> addresses;
    for (const auto& p : m["parameters"]) addresses.push_back(p["address"]);
    // The list fixes the parameter order, so indices 1, 3 and 12 below are gain, mode and secret.
    EXPECT_EQ(addresses, (std::vector<std::string>{"group#1", "gain", "offset", "mode", "flag", "group#2",
                                                   "extra", "name", "tint", "area", "fetchFrame",
                                                   "fetchField", "secret"}));
    const auto& mode = m["parameters"][3];
    EXPECT_EQ(mode["kind"], "list");
    EXPECT_EQ(mode["items"], (nlohmann::json{"Copy", "Fetch", "Fail", "Invert"}));
    EXPECT_EQ(mode["default"], "Copy");
    EXPECT_EQ(m["parameters"][1]["minimum"], 0);
    EXPECT_EQ(m["parameters"][1]["maximum"], 200);
    EXPECT_EQ(m["parameters"][12]["hidden"], true);
    // The second model has no parameters to check; it carries only an error text.
    EXPECT_NE(j["models"][1]["error"].get<std::string>().find("returned no model"), std::string::npos);

    auto bad = Avxhost("info NoSuchEffect");
    // An unknown effect name must end with exit code 1 and name the effect in its message.
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("no effect \"NoSuchEffect\" on the plug-in path"), std::string::npos) << bad.out;
}
