// The demo project names only parameters and values the effect has, and its
// keys fall on the frames its source graph dirties.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "specklo_test_support.h"
#include "values.h"

namespace {

using namespace specklo_test;

TEST(SpeckloSamples, DirtProjectKeysTheDirtyFrames) {
    std::ifstream in(std::string(SPECKLO_SAMPLES_DIR) + "/specklo_dirt.json");
    ASSERT_TRUE(in);
    nlohmann::json project = nlohmann::json::parse(in);
    EXPECT_EQ(project["effect"], "Specklo");
    auto fx = MakeSpecklo();
    for (const auto& input : project["inputs"].items()) EXPECT_NO_THROW(fx->InputIndex(input.key()));

    // The frames the graph puts dirt on are the frames the keys fall on.
    const std::string graph = project["inputs"]["input1"];
    std::vector<int> dirty;
    for (size_t at = graph.find("eq(n,"); at != std::string::npos; at = graph.find("eq(n,", at + 1)) {
        int n = std::stoi(graph.substr(at + 5));
        if (dirty.empty() || dirty.back() != n) dirty.push_back(n);
    }
    const int frames = 48;  // trim=end_frame=48
    ASSERT_NE(graph.find("trim=end_frame=48"), std::string::npos);
    std::vector<double> keys = project["keyframes"];
    std::vector<int> keyed;
    for (double t : keys) keyed.push_back(static_cast<int>((frames - 1) * t + 0.5));
    EXPECT_EQ(keyed, (std::vector<int>{0, dirty[0], dirty[1], dirty[2], frames - 1}));

    // The values load, and the keyed frames patch in sequence.
    auto clip = EncodedClip(frames, 72, 48);
    fx->AttachClip("input1", clip);
    fx->AttachClip("input2", clip);
    fx->SetKeyframes(keys);
    for (const auto& entry : project["parameters"].items()) {
        const avxhost::ParamInfo& p = fx->Parameter(entry.key());
        ASSERT_EQ(entry.value().size(), keys.size()) << entry.key();
        for (size_t k = 0; k < keys.size(); k++)
            fx->SetValueAt(entry.key(), static_cast<int>(k), avxhost::ValueFromJson(p, entry.value()[k], entry.key()));
    }
    avxhost::Picture out;
    for (int n = 0; n < frames; n++) {
        fx->Render(n, out);
        bool unchanged = out.pixels == clip->Frame(n)->pixels;
        bool isDirty = std::find(dirty.begin(), dirty.end(), n) != dirty.end();
        EXPECT_EQ(unchanged, !isDirty) << "frame " << n;
    }
    EXPECT_TRUE(fx->Console().empty());
}

}  // namespace
