// Project files: every bad input has one clear message and leaves the file as
// it was; edit, ui and overlay write what the effect changed back.
#include <nlohmann/json.hpp>

#include "cli_run.h"

using cli::Avxhost;
using cli::Quote;
using json = nlohmann::ordered_json;

namespace {

// The 32x24 picture size is what the overlay test checks for in the output ("overlay 32x24") and
// in the decoded byte count.
const char* kSource = "lavfi:testsrc2=size=32x24:rate=25:duration=0.2";

// Every case starts from this valid project. The output sits in the test folder so a leftover
// out.mkv can be detected, and gain 100 lies inside the 0 to 200 range that the out-of-range case
// reports.
json BaseProject(const std::string& dir) {
    return json{{"effect", PROBE_PLUGIN},
                {"inputs", {{"input", kSource}}},
                {"output", dir + "/out.mkv"},
                {"parameters", {{"gain", 100}}}};
}

// Always writes dir/project.json, so each case overwrites the previous one. The indented dump is
// what `before` snapshots and compares byte for byte.
std::string Save(const std::string& dir, const json& project) {
    std::string path = dir + "/project.json";
    cli::WriteFile(path, project.dump(2));
    return path;
}

}  // namespace

TEST(Project, EveryBadInputHasItsMessageAndChangesNothing) {
    std::string dir = cli::Folder("bad");
    // spoil mutates a fresh base project. The command's first word is the subcommand and the rest
    // are options placed after the project path. expect only needs to appear somewhere in the
    // output.
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string command;  // run on the project
        std::string expect;
    } cases[] = {
        {"missing input", [](json& p) { p["inputs"]["input"] = "/no/such/clip.mkv"; }, "render",
         "/no/such/clip.mkv"},
        {"unknown effect", [](json& p) { p["effect"] = "Nope"; }, "render", "no effect \"Nope\""},
        {"unknown input", [](json& p) { p["inputs"]["side"] = kSource; }, "render",
         "inputs.side: Probe has no input \"side\""},
        {"unknown key", [](json& p) { p["parameters"]["gian"] = 1; }, "render",
         "parameters.gian: Probe has no parameter \"gian\""},
        {"wrong kind", [](json& p) { p["parameters"]["gain"] = "loud"; }, "render",
         "parameters.gain: \"gain\" takes a number, not \"loud\""},
        {"out of range", [](json& p) { p["parameters"]["gain"] = 900; }, "render", "takes 0 to 200, not 900"},
        {"keyed too short", [](json& p) { p["parameters"]["gain"] = json::array({1, 2, 3}); }, "render",
         "3 values for 2 keyframes"},
        {"bad field", [](json& p) { p["video"] = {{"type", 7}}; }, "render", "video.type: expected 0 to 2, got 7"},
        {"unknown field", [](json& p) { p["colour"] = 1; }, "render", "colour: unknown field"},
        {"execute fails", [](json& p) { p["parameters"]["mode"] = "Fail"; }, "render",
         "Probe: Execute failed at frame 0 (error code 7)"},
        {"edit wrong kind", [](json&) {}, "edit --set gain=loud", "takes a number, not \"loud\""},
        {"edit unknown key", [](json&) {}, "edit --set gian=3", "has no parameter \"gian\""},
        {"ui bad button", [](json&) {}, "ui --press 999", "has no button 999"},
    };
    // Each case has to exit with 1, print its message, leave the project bytes unchanged and write
    // no output file.
    for (const auto& c : cases) {
        json project = BaseProject(dir);
        c.spoil(project);
        std::string path = Save(dir, project);
        std::string before = cli::ReadFile(path);
        // For "edit --set gain=loud", sub is "edit" and rest is " --set gain=loud", leading space
        // kept, so the call becomes "edit <path> --set gain=loud". For "render", find gives npos,
        // substr returns the whole string and rest stays empty.
        std::string sub = c.command.substr(0, c.command.find(' '));
        std::string rest = c.command.size() > sub.size() ? c.command.substr(sub.size()) : "";
        auto r = Avxhost(sub + " " + Quote(path) + rest);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.name << ": " << r.out;
        EXPECT_EQ(cli::ReadFile(path), before) << c.name;
        // ls exits non-zero when the file is absent. Every case shares the same output path, so a
        // file left by one case would also fail all later cases.
        EXPECT_NE(cli::Shell("ls " + Quote(dir + "/out.mkv")).code, 0) << c.name << ": output left behind";
    }
    // The failing effect's console lines are part of the report.
    json failing = BaseProject(dir);
    // The same failing project is run again on its own, to check that the effect's console text
    // reaches the output.
    failing["parameters"]["mode"] = "Fail";
    auto r = Avxhost("render " + Quote(Save(dir, failing)));
    EXPECT_NE(r.out.find("failing on purpose"), std::string::npos) << r.out;

    // Truncated JSON, which must be rejected with a message naming the file.
    cli::WriteFile(dir + "/broken.json", "{\"effect\": \"Probe\", ");
    auto broken = Avxhost("render " + Quote(dir + "/broken.json"));
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.out.find("broken.json: not a valid JSON project"), std::string::npos) << broken.out;
}

TEST(Project, EditRunsTheUpdateAndWritesBack) {
    std::string dir = cli::Folder("edit");
    std::string path = Save(dir, BaseProject(dir));
    // At key 1 only; the probe's update then copies the active key's value to every key.
    auto r = Avxhost("edit " + Quote(path) + " --set gain=50 --at 1");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("touched gain active=1 keys=2"), std::string::npos) << r.out;
    json p = json::parse(cli::ReadFile(path));
    // Because the update copied 50 to every key, gain is saved as a single number rather than an
    // array.
    EXPECT_EQ(p["parameters"]["gain"], 50);
    EXPECT_EQ(p["effect"], PROBE_PLUGIN);  // the rest is kept

    // A parameter the update does not touch stays keyed.
    r = Avxhost("edit " + Quote(path) + " --set offset=-5 --at 0");
    ASSERT_EQ(r.code, 0) << r.out;
    p = json::parse(cli::ReadFile(path));
    // offset was set only at key 0, so it stays an array with one value per key: -5 at key 0, and
    // 0 at key 1.
    EXPECT_EQ(p["parameters"]["offset"], json::array({-5, 0}));
    EXPECT_EQ(p["keyframes"], json::array({0.0, 1.0}));
}

TEST(Project, UiSavesTheDialogsChoiceAndDrawsIt) {
    std::string dir = cli::Folder("ui");
    std::string path = Save(dir, BaseProject(dir));
    // The script runs in order: press button 101, set control 100 to item 2, then press button 1,
    // which ends the dialog with 1 and saves instance_data "colour=2".
    auto r = Avxhost("ui " + Quote(path) + " --press 101 --select 100=2 --press 1 --png " + Quote(dir + "/dialog.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("dialog \"Probe: Colour\" (201x149): ended with 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Selected: Blue\""), std::string::npos) << r.out;
    json p = json::parse(cli::ReadFile(path));
    EXPECT_EQ(p["instance_data"], "colour=2");
    // 134 x 92 dialog units are 201 x 149 pixels, under a 20-pixel caption bar.
    EXPECT_EQ(cli::Probe(dir + "/dialog.png", "width,height"), "width=201\nheight=169\n");

    // Out of script: cancelled, and the project is as it was.
    std::string before = cli::ReadFile(path);
    // No press ends this dialog, so the script runs out, the dialog counts as cancelled and
    // nothing is written back.
    r = Avxhost("ui " + Quote(path) + " --select 100=0");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("cancelled (the script ran out)"), std::string::npos) << r.out;
    EXPECT_EQ(cli::ReadFile(path), before);
}

TEST(Project, OverlayIsDrawnOverTheFrameAndTakesClicks) {
    std::string dir = cli::Folder("overlay");
    std::string path = Save(dir, BaseProject(dir));
    auto r = Avxhost("overlay " + Quote(path) + " --frame 2 --click 4,4 --click 30,4 -o " + Quote(dir + "/ov.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("overlay 32x24 frame=2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("click 4,4: the effect changed its parameters"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("click 30,4: no change"), std::string::npos) << r.out;
    // The probe's overlay is opaque tint: blue 191, green 127, red 63.
    std::string px = cli::DecodeBGRA(dir + "/ov.png");
    // 32 x 24 pixels at 4 bytes each is 3072 bytes of BGRA.
    ASSERT_EQ(px.size(), 32u * 24 * 4);
    // Bytes 0, 1 and 2 are the blue, green and red of the top-left pixel.
    EXPECT_EQ(static_cast<uint8_t>(px[0]), 191);
    EXPECT_EQ(static_cast<uint8_t>(px[1]), 127);
    EXPECT_EQ(static_cast<uint8_t>(px[2]), 63);

    // x 99 lies past the 32-pixel width, so the run fails with exit code 1.
    auto bad = Avxhost("overlay " + Quote(path) + " --click 99,4 -o " + Quote(dir + "/ov2.png"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("is outside the 32x24 frame"), std::string::npos) << bad.out;
}
