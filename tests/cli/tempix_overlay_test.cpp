// avxhost overlay on Tempix: the speed graph drawn over a frame, a click on a
// play-order button saved into the project, and the render following it.
#include <nlohmann/json.hpp>

#include "cli_run.h"

using cli::Avxhost;
using cli::Quote;
using json = nlohmann::ordered_json;

TEST(TempixOverlay, AClickIsSavedAndTheRenderFollowsIt) {
    std::string dir = cli::Folder("tempix_overlay");
    // Eleven progressive frames, 160x120, keys at 0, 0.5 and 1 played in that order at 100 %.
    json project = {{"effect", TEMPIX_PLUGIN},
                    {"inputs", {{"input", "lavfi:testsrc2=size=160x120:rate=25:duration=0.44"}}},
                    {"video", {{"type", 0}}},
                    {"keyframes", {0.0, 0.5, 1.0}},
                    {"parameters", {{"order", {1, 2, 3}}}}};
    std::string path = dir + "/ramp.json";
    cli::WriteFile(path, project.dump(2));
    auto r = Avxhost("render " + Quote(path) + " -o " + Quote(dir + "/before.mkv"));
    ASSERT_EQ(r.code, 0) << r.out;

    // The graph spans x 23 .. 150 (127 pixels) and ends at row 117; the key
    // at 0.5 stands at x 86 with its buttons in x 80 .. 93, rows 41 .. 91,
    // "-" in rows 76 .. 91.
    r = Avxhost("overlay " + Quote(path) + " --frame 5 --click 86,84 -o " + Quote(dir + "/graph.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Overlay size: 160x120"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("click 86,84: the effect changed its parameters"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + path), std::string::npos) << r.out;
    EXPECT_EQ(cli::Probe(dir + "/graph.png", "width,height"), "width=160\nheight=120\n");
    json saved = json::parse(cli::ReadFile(path));
    EXPECT_EQ(saved["parameters"]["order"], json::array({2, 1, 3}));

    // The key at 0.5 now plays first and the path jumps back to 0 at once,
    // so frame 5 shows what frame 4 showed before.
    r = Avxhost("render " + Quote(path) + " -o " + Quote(dir + "/after.mkv"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string before = cli::DecodeBGRA(dir + "/before.mkv"), after = cli::DecodeBGRA(dir + "/after.mkv");
    const size_t frame = 160 * 120 * 4;
    ASSERT_EQ(before.size(), 11 * frame);
    ASSERT_EQ(after.size(), 11 * frame);
    EXPECT_EQ(after.substr(5 * frame, frame), before.substr(4 * frame, frame));
    EXPECT_NE(after.substr(5 * frame, frame), before.substr(5 * frame, frame));

    // A click beside the buttons changes nothing and leaves the project as it is.
    std::string kept = cli::ReadFile(path);
    r = Avxhost("overlay " + Quote(path) + " --frame 5 --click 60,84 -o " + Quote(dir + "/graph2.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("click 60,84: no change"), std::string::npos) << r.out;
    EXPECT_EQ(cli::ReadFile(path), kept);
}
