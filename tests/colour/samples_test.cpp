// The demo projects name only parameters and values the effect has, and
// render: the avxhost program would refuse them otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "chromalt_test_support.h"
#include "values.h"

namespace {

// Tells a keyed value (one entry per keyframe) from a plain one. Any JSON array counts as keyed,
// except that a colour or rectangle is itself an array, so it is keyed only when its first element
// is an array, as in [[0.1,0.2,0.3],[0.4,0.5,0.6]].
bool Keyed(const avxhost::ParamInfo& p, const nlohmann::json& v) {
    if (!v.is_array()) return false;
    if (p.kind == avxKindColorRGB || p.kind == avxKindRect2D) return v[0].is_array();
    return true;
}

void LoadAndRender(const std::string& file) {
    std::ifstream in(std::string(CHROMALT_SAMPLES_DIR) + "/" + file);
    ASSERT_TRUE(in) << file;
    nlohmann::json project = nlohmann::json::parse(in);
    EXPECT_EQ(project["effect"], "Chromalt");
    auto fx = chromalt_test::MakeChromalt();
    // Each input the project names must be one the effect knows, so InputIndex must not throw for
    // it.
    for (const auto& input : project["inputs"].items()) EXPECT_NO_THROW(fx->InputIndex(input.key()));
    const avxhost::Picture picture = chromalt_test::AllBytes(48, 32);
    // Six copies of one picture, so frames 0 to 5 exist for the renders below.
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(
                                std::vector<avxhost::Picture>(6, picture)));
    if (project["inputs"].contains("background"))
        fx->AttachClip("background", std::make_shared<avxhost::MemoryClip>(
                                         std::vector<avxhost::Picture>(6, picture)));
    // A project without keyframes gets two, at 0.0 and 1.0.
    std::vector<double> keys = project.value("keyframes", std::vector<double>{0.0, 1.0});
    fx->SetKeyframes(keys);
    for (const auto& entry : project["parameters"].items()) {
        const avxhost::ParamInfo& p = fx->Parameter(entry.key());
        if (Keyed(p, entry.value())) {
            // A keyed parameter needs exactly one value per keyframe.
            ASSERT_EQ(entry.value().size(), keys.size()) << entry.key();
            for (size_t k = 0; k < keys.size(); k++)
                fx->SetValueAt(entry.key(), static_cast<int>(k), avxhost::ValueFromJson(p, entry.value()[k], entry.key()));
        } else {
            fx->SetValue(entry.key(), avxhost::ValueFromJson(p, entry.value(), entry.key()));
        }
    }
    // Frames 0, 3 and 5 cover the first, a middle and the last frame of the six-frame clip.
    for (int frame : {0, 3, 5}) {
        avxhost::Picture out;
        fx->Render(frame, out);
    }
}

TEST(ChromaltSamples, Legalize) { LoadAndRender("chromalt_legalize.json"); }
TEST(ChromaltSamples, WarmGrade) { LoadAndRender("chromalt_warm_grade.json"); }
TEST(ChromaltSamples, SelectiveColour) { LoadAndRender("chromalt_selective.json"); }

}  // namespace
