// The demo projects name only parameters and values the effect has, and
// render: the avxhost program would refuse them otherwise.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "gratix_test_support.h"
#include "values.h"

namespace {

// Each gratix_*.json project in the samples directory must name the effect, use only its input
// keys and parameters, and render frame 1 of a three-frame still without throwing.
TEST(GratixSamples, ProjectsLoadAndRender) {
    int projects = 0;
    DIR* dir = opendir(GRATIX_SAMPLES_DIR);
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // rfind at position 0 tests the gratix_ prefix; the size check keeps substr in range on
        // names shorter than the ".json" suffix.
        if (name.rfind("gratix_", 0) != 0 || name.size() < 5 || name.substr(name.size() - 5) != ".json") continue;
        projects++;
        std::ifstream in(std::string(GRATIX_SAMPLES_DIR) + "/" + name);
        nlohmann::json project = nlohmann::json::parse(in);
        EXPECT_EQ(project["effect"], "Gratix") << name;
        auto fx = gratix_test::MakeGratix();
        // Any input key that InputIndex rejects by throwing fails the test, naming the project.
        for (const auto& input : project["inputs"].items()) EXPECT_NO_THROW(fx->InputIndex(input.key())) << name;
        fx->AttachClip("input", gratix_test::StillClip(gratix_test::Frame(64, 48, {200, 60, 30}), 3));
        avxhost::Timeline t;
        t.videoType = project["video"]["type"];
        t.fieldMode = project["video"]["field_mode"];
        fx->SetTimeline(t);
        // Each value is converted against the effect's own Parameter entry for that key before
        // SetValue.
        for (const auto& entry : project["parameters"].items())
            fx->SetValue(entry.key(), avxhost::ValueFromJson(fx->Parameter(entry.key()), entry.value(), entry.key()));
        avxhost::Picture out;
        EXPECT_NO_THROW(fx->Render(1, out)) << name;
    }
    closedir(dir);
    // At least one project must match, so an empty or misnamed samples directory cannot pass
    // unnoticed.
    EXPECT_GE(projects, 1);
}

}  // namespace
