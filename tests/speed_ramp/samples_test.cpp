// The demo projects name only parameters and values the effect has, and
// render: the avxhost program would refuse them otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tempix_test_support.h"
#include "values.h"

namespace {

// Loads one demo project, applies it to a fresh effect and renders it; any input or parameter name
// the effect lacks, or a per-key array of the wrong length, fails the test.
void LoadAndRender(const std::string& file, int expectedInputPhase) {
    std::ifstream in(std::string(TEMPIX_SAMPLES_DIR) + "/" + file);
    ASSERT_TRUE(in) << file;
    nlohmann::json project = nlohmann::json::parse(in);
    EXPECT_EQ(project["effect"], "Tempix");
    auto fx = tempix_test::MakeTempix();
    for (const auto& input : project["inputs"].items()) EXPECT_NO_THROW(fx->InputIndex(input.key()));
    // Twelve encoded frames, so each of the rendered frames 0, 5 and 11 lies inside the clip.
    fx->AttachClip("input", tempix_test::EncodedClip(12, 72, 48));
    avxhost::Timeline t;
    t.videoType = project["video"]["type"];
    t.fieldMode = project["video"]["field_mode"];
    t.dominance = project["video"]["dominance"];
    fx->SetTimeline(t);
    std::vector<double> keys = project["keyframes"];
    fx->SetKeyframes(keys);
    for (const auto& entry : project["parameters"].items()) {
        const avxhost::ParamInfo& p = fx->Parameter(entry.key());
        if (entry.value().is_array()) {
            // An array holds one value per keyframe, set by index; ASSERT returns from the helper
            // on a length mismatch.
            ASSERT_EQ(entry.value().size(), keys.size()) << entry.key();
            for (size_t k = 0; k < keys.size(); k++)
                fx->SetValueAt(entry.key(), static_cast<int>(k), avxhost::ValueFromJson(p, entry.value()[k], entry.key()));
        } else {
            fx->SetValue(entry.key(), avxhost::ValueFromJson(p, entry.value(), entry.key()));
        }
    }
    // The project keeps the instance data as a JSON string, which is passed on byte for byte.
    std::string data = project["instance_data"];
    fx->SetInstanceData(std::vector<uint8_t>(data.begin(), data.end()));
    for (int frame : {0, 5, 11}) {
        avxhost::Picture out;
        fx->Render(frame, out);
    }
    // Checked only after rendering, against the phase each test names: 0 for the ramp and 5 for
    // the 3:2 project.
    EXPECT_EQ(tempix_test::InstanceOf(*fx)->InputPhase(), expectedInputPhase);
}

TEST(TempixSamples, SpeedRamp) { LoadAndRender("tempix_ramp.json", 0); }
TEST(TempixSamples, ThreeTwo) { LoadAndRender("tempix_32.json", 5); }

}  // namespace
