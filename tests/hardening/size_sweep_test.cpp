// Every model of every effect built, rendered through avxhost on pictures of
// awkward sizes, progressive and interlaced: each render succeeds with every
// frame at the clip's size. Under the sanitizer build this is where a read
// or write outside a picture shows.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_run.h"

using cli::Avxhost;
using cli::Quote;

namespace {

struct Model {
    std::string effect;
    int model;
    std::vector<std::string> inputs;  // every input's key: each gets the same clip
};

// What the plug-in folder holds, as avxhost info lists it.
std::vector<Model> EveryModel() {
    std::vector<Model> models;
    for (const auto& entry : std::filesystem::directory_iterator(PLUGIN_DIR)) {
        if (entry.path().extension() != ".avx") continue;
        auto r = Avxhost("info " + Quote(entry.path().string()) + " --json");
        EXPECT_EQ(r.code, 0) << r.out;
        if (r.code != 0) continue;
        auto info = nlohmann::json::parse(r.out);
        for (const auto& m : info["models"]) {
            Model model{entry.path().stem().string(), m["model"].get<int>(), {}};
            for (const auto& in : m["inputs"]) model.inputs.push_back(in["key"].get<std::string>());
            models.push_back(model);
        }
    }
    return models;
}

struct Case {
    int width, height;
    bool interlaced;
};

std::string Name(const Case& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.interlaced ? "_interlaced" : "_progressive");
}

class SizeSweep : public ::testing::TestWithParam<Case> {};

TEST_P(SizeSweep, EveryEffectRendersEveryFrameAtTheClipsSize) {
    static const std::vector<Model> models = EveryModel();
    ASSERT_FALSE(models.empty()) << "no effects in " << PLUGIN_DIR;
    const Case& c = GetParam();
    const std::string dir = cli::Folder("sweep_" + Name(c));
    // testsrc is RGB, so it makes pictures of any size, odd ones included.
    const std::string media = "lavfi:testsrc=size=" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                              ":rate=25:duration=0.12";
    for (const Model& m : models) {
        SCOPED_TRACE(m.effect + " model " + std::to_string(m.model));
        nlohmann::json project = {{"effect", m.effect}, {"model", m.model}, {"inputs", nlohmann::json::object()}};
        for (const auto& key : m.inputs) project["inputs"][key] = media;
        if (c.interlaced) project["video"] = {{"type", 1}, {"field_mode", 2}, {"dominance", 0}};
        const std::string base = dir + "/" + m.effect + std::to_string(m.model);
        cli::WriteFile(base + ".json", project.dump());
        auto r = Avxhost("render " + Quote(base + ".json") + " -o " + Quote(base + ".mkv") + " --console " +
                         Quote(base + ".console.txt"));
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(cli::Probe(base + ".mkv", "width,height"),
                  "width=" + std::to_string(c.width) + "\nheight=" + std::to_string(c.height) + "\n");
        EXPECT_EQ(cli::DecodeBGRA(base + ".mkv").size(), 3u * c.width * c.height * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeSweep,
                         ::testing::Values(Case{1, 1, false}, Case{2, 1, false}, Case{1, 2, false},
                                           Case{3, 3, false}, Case{17, 9, false}, Case{721, 487, false},
                                           Case{1, 1, true}, Case{2, 1, true}, Case{1, 2, true},
                                           Case{3, 3, true}, Case{17, 9, true}, Case{721, 487, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return Name(info.param); });

}  // namespace
