// The demo projects name only parameters and values the effects have, and
// the avxhost program takes a reference and corrects a real clip with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "flicker_test_support.h"
#include "values.h"

namespace {

// A file that cannot be opened is recorded as a failure but parsing still goes ahead, and the
// parser then throws on the empty stream, failing the calling test.
nlohmann::json Load(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in);
}

// Builds an effect from the linked plugin with the project's model index, then requires every
// input key to resolve and every parameter value to convert through that parameter's own
// description and be accepted, so an unknown name or a value of the wrong kind throws.
void CheckProject(const std::string& file, const char* name) {
    nlohmann::json project = Load(std::string(STEADON_SAMPLES_DIR) + "/" + file);
    EXPECT_EQ(project["effect"], "Steadon");
    avxhost::Effect fx(flicker_test::LinkedPlugin(), project["model"].get<int>());
    EXPECT_EQ(fx.Identity().name, name);
    for (const auto& input : project["inputs"].items()) EXPECT_NO_THROW(fx.InputIndex(input.key()));
    for (const auto& entry : project["parameters"].items())
        EXPECT_NO_THROW(fx.SetValue(entry.key(), avxhost::ValueFromJson(fx.Parameter(entry.key()), entry.value(), entry.key()))) << entry.key();
}

TEST(FlickerSamples, ProjectsNameWhatTheEffectsHave) {
    CheckProject("steadon_flicker.json", "Steadon");
    CheckProject("quiverel_twitter.json", "Quiverel");
}

// Mean luma of every frame, as FFmpeg's signalstats measures it.
std::vector<double> MeanLuma(const std::string& media) {
    // The metadata filter prints one YAVG line per frame to standard output (file=-), the null
    // muxer discards the video itself, and -v error keeps other log text out of the lines read.
    cli::Run r = cli::Shell("ffmpeg -v error -i '" + media +
                  "' -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=- -f null -");
    std::vector<double> means;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("lavfi.signalstats.YAVG=", 0) == 0) means.push_back(std::stod(line.substr(23)));
    return means;
}

TEST(FlickerSamples, AvxhostTakesTheReferenceAndCorrectsAFlickeringClip) {
    const std::string dir = cli::Folder("steadon");
    // Grey 150 and grey 40 halves, with a gain of 1, 0.8, 1.15, 0.9, ... per frame.
    const std::string clip = dir + "/flicker.mkv";
    // At 25 frames a second, 0.32 s gives the 8 frames asserted below; every channel of frame N is
    // scaled by 1 + 0.15 sin(2.1 N), the commas inside geq are escaped so the filter graph does
    // not split on them, and FFV1 stores the result losslessly.
    cli::Run made = cli::Shell("ffmpeg -v error -y -f lavfi -i 'color=c=0x969696:size=96x64:rate=25:duration=0.32,"
                     "drawbox=x=0:y=32:w=96:h=32:c=0x282828:t=fill,format=gbrp,"
                     "geq=r=r(X\\,Y)*(1+0.15*sin(2.1*N)):g=g(X\\,Y)*(1+0.15*sin(2.1*N)):b=b(X\\,Y)*(1+0.15*sin(2.1*N))' "
                     "-c:v ffv1 '" + clip + "'");
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string project = dir + "/project.json";
    // doDark is set because the dark correction is off by default; the two zones are measured on
    // frame 0 by the ui command below.
    std::ofstream(project) << R"({"effect": ")" << STEADON_PLUGIN_PATH << R"(", "model": 1,
        "inputs": {"input": ")" << clip << R"("},
        "parameters": {"lightZone": [-0.4, -0.4, 0.4, -0.1], "darkZone": [-0.4, 0.1, 0.4, 0.4], "doDark": true}})";

    // The ui command shows the dialog on frame 0, presses control 1 and writes the taken reference
    // back into the project file, which is then reloaded to read instance_data.
    cli::Run ui = cli::Avxhost("ui " + cli::Quote(project) + " --frame 0 --press 1 --png " + cli::Quote(dir + "/dialog.png"));
    ASSERT_EQ(ui.code, 0) << ui.out;
    EXPECT_NE(ui.out.find("\"Reference values have been set.\""), std::string::npos) << ui.out;
    EXPECT_NE(ui.out.find("font \"MS Sans Serif\" 8"), std::string::npos) << ui.out;
    nlohmann::json saved = Load(project);
    // Grey 150 is 2409 on the 12-bit scale, grey 40 is 642.
    EXPECT_EQ(saved["instance_data"], "Light=(2409,2409,2409) Dark=(642,642,642) ChromaPos=(0,0) ChromaNeg=(0,0)");

    cli::Run render = cli::Avxhost("render " + cli::Quote(project) + " -o " + cli::Quote(dir + "/out.mkv"));
    ASSERT_EQ(render.code, 0) << render.out;
    // Frame 0 is the reference, so correcting each frame toward it should flatten the per-frame
    // mean luma: the spread must fall from above 10 to below 1.
    std::vector<double> before = MeanLuma(clip), after = MeanLuma(dir + "/out.mkv");
    ASSERT_EQ(before.size(), 8u);
    ASSERT_EQ(after.size(), 8u);
    auto spread = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    EXPECT_GT(spread(before), 10.0);
    EXPECT_LT(spread(after), 1.0);
}

// A white input clips every channel of the light zone; the dialog text names red and carries an
// escaped line feed, and the render console prints its own wording with "Light Zone".
TEST(FlickerSamples, AvxhostShowsTheClippingTextAndEndsEveryConsoleLine) {
    const std::string dir = cli::Folder("steadon_clipped");
    const std::string project = dir + "/project.json";
    // A white frame: the light zone is all clipped.
    std::ofstream(project) << R"({"effect": ")" << STEADON_PLUGIN_PATH << R"(", "model": 1,
        "inputs": {"input": "lavfi:color=c=white:size=64x48:rate=25:duration=0.12"}})";
    // The dialog picture is 205 x 63 dialog units: 205 x 3 / 2 = 307 pixels wide, 63 x 13 / 8 =
    // 102 pixels high plus the 20-pixel caption bar, 122.
    cli::Run ui = cli::Avxhost("ui " + cli::Quote(project) + " --frame 0 --press 1 --png " + cli::Quote(dir + "/dialog.png"));
    ASSERT_EQ(ui.code, 0) << ui.out;
    EXPECT_NE(ui.out.find("1006 text           \"Clipping error in red channel in Light zone.\\nTry Composite mode to "
                          "prevent additional hue shifts.\""),
              std::string::npos)
        << ui.out;
    // 205 x 63 dialog units under a 20-pixel caption bar.
    EXPECT_EQ(cli::Probe(dir + "/dialog.png", "width,height"), "width=307\nheight=122\n");

    // The clipping message has no line feed of its own; the console ends its line.
    cli::Run render = cli::Avxhost("render " + cli::Quote(project) + " -o " + cli::Quote(dir + "/out.mkv") +
                                   " --console " + cli::Quote(dir + "/console.txt"));
    ASSERT_EQ(render.code, 0) << render.out;
    // Each message line, including the last, must end in a line feed, although the message itself
    // carries none.
    EXPECT_EQ(cli::ReadFile(dir + "/console.txt"),
              "Steadon: Clipping error in red channel in Light Zone.\nPlease select another area of the image "
              "which is not clipped.\n");
}

// Without --model the quick form uses model 0; one console file is reused, so the empty
// expectation after the second run needs that run to leave the file empty rather than keep the
// first run's text.
TEST(FlickerSamples, QuickFormPicksTheModel) {
    const std::string dir = cli::Folder("steadon_model");
    const std::string quick = "render " + cli::Quote(STEADON_PLUGIN_PATH) +
                              " -i lavfi:color=c=gray:size=32x24:rate=25:duration=0.08 -o " +
                              cli::Quote(dir + "/out.mkv") + " --console " + cli::Quote(dir + "/console.txt");
    // Model 1 is Steadon, which has no reference yet; model 0, Quiverel, says nothing.
    cli::Run steadon = cli::Avxhost(quick + " --model 1");
    ASSERT_EQ(steadon.code, 0) << steadon.out;
    // rfind at position 0 equal to 0 means the console text begins with this message.
    EXPECT_EQ(cli::ReadFile(dir + "/console.txt").rfind("Steadon: No reference set.", 0), 0u);
    cli::Run quiverel = cli::Avxhost(quick);
    ASSERT_EQ(quiverel.code, 0) << quiverel.out;
    EXPECT_EQ(cli::ReadFile(dir + "/console.txt"), "");
    cli::Run beyond = cli::Avxhost(quick + " --model 2");
    // Index 2 is outside the two models, so the host program itself refuses it with exit code 1
    // and names the valid range.
    EXPECT_EQ(beyond.code, 1);
    EXPECT_NE(beyond.out.find("has 2 model(s), numbered from 0"), std::string::npos) << beyond.out;
}

}  // namespace
