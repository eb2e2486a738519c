// Loading plug-ins: what a good one declares, and a clear error for each bad one.
#include <fstream>

#include "probe_fixture.h"

using avxhost::Effect;
using avxhost::Error;
using avxhost::Plugin;

// The probe library declares two models and exports an overlay factory, and only model 0 can be
// built.
TEST(Loader, ReadsModelsIdentityPortsAndParameters) {
    auto plugin = Plugin::Load(PROBE_PLUGIN);
    EXPECT_EQ(plugin->ModelCount(), 2);
    EXPECT_TRUE(plugin->HasOverlay());

    Effect e(plugin, 0);
    EXPECT_EQ(e.Identity().name, "Probe");
    EXPECT_EQ(e.Identity().vendor, "Test Bench");
    EXPECT_EQ(e.Identity().category, "Tests");
    EXPECT_FLOAT_EQ(e.Identity().version, 2.5f);
    ASSERT_EQ(e.Formats().size(), 1u);
    // The 6 is the last argument of the probe model's AddFormat call.
    EXPECT_EQ(e.Formats()[0].imageFormat, 6);
    ASSERT_EQ(e.Inputs().size(), 2u);
    EXPECT_EQ(e.Inputs()[0].key, "input");
    // The input added with four arguments is expected to be required, and the matte, added with a
    // trailing 0, optional.
    EXPECT_TRUE(e.Inputs()[0].required);
    EXPECT_EQ(e.Inputs()[1].key, "matte");
    EXPECT_FALSE(e.Inputs()[1].required);
    EXPECT_TRUE(e.HasUI());

    // Registration order, repeated keys numbered, defaults read from the storage fields.
    std::vector<std::string> addresses;
    // Both groups are registered with the key "group", so they get the addresses group#1 and
    // group#2 in the order AddParameter saw them.
    for (const auto& p : e.Parameters()) addresses.push_back(p.address);
    EXPECT_EQ(addresses, (std::vector<std::string>{"group#1", "gain", "offset", "mode", "flag",
                                                   "group#2", "extra", "name", "tint", "area",
                                                   "fetchFrame", "fetchField", "secret"}));
    const auto& offset = e.Parameter("offset");
    EXPECT_EQ(offset.group, "group#1");
    // The widget 2, size 4 and minimum -100 match the last, fourth and fifth arguments of the
    // probe's avxPNumber::New call for offset.
    EXPECT_EQ(offset.widget, 2);
    EXPECT_EQ(offset.size, 4);
    EXPECT_EQ(offset.minimum, -100);
    // Defaults come from the values the Probe fields hold when the instance is made, e.g. gain =
    // 100.0 and area {-0.5, -0.25, 0.5, 0.25}.
    EXPECT_EQ(e.Parameter("gain").defaultValue, avxhost::Value::Number(100));
    EXPECT_EQ(e.Parameter("mode").items, (std::vector<std::string>{"Copy", "Fetch", "Fail", "Invert"}));
    EXPECT_EQ(e.Parameter("name").defaultValue, avxhost::Value::String("probe"));
    EXPECT_EQ(e.Parameter("tint").defaultValue, avxhost::Value::Colour(0.25, 0.5, 0.75));
    EXPECT_EQ(e.Parameter("area").defaultValue, avxhost::Value::Rect(-0.5, -0.25, 0.5, 0.25));
    EXPECT_EQ(e.Parameter("extra").defaultValue, avxhost::Value::Flag(false));
    EXPECT_TRUE(e.Parameter("secret").hidden);
    EXPECT_EQ(e.Parameter("group").address, "group#1");  // a repeated key alone names the first
}

// Gives back the message of a thrown avxhost::Error, or an empty string when f returns normally;
// any other exception passes through.
static std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(Loader, NamesTheFileAndWhatIsWrong) {
    const std::string dir = ::testing::TempDir();
    const std::string text = dir + "/not_a_library.avx";
    // A file that exists but is plain text, so loading gets past the file lookup and fails when
    // the library is opened.
    std::ofstream(text) << "this is not a shared library\n";

    struct Case {
        std::string path;
        std::string expect;
    } cases[] = {
        {dir + "/missing.avx", "missing.avx: No such file"},
        {text, "not_a_library.avx: not a loadable library"},
        {NO_ENTRY_PLUGIN, "does not export avxNewModel_v1"},
    };
    // Each message must name its own cause and also carry the shared "cannot load plug-in" phrase.
    for (const auto& c : cases) {
        std::string message = ErrorOf([&] { Plugin::Load(c.path); });
        EXPECT_NE(message.find(c.expect), std::string::npos) << c.path << ": " << message;
        EXPECT_NE(message.find("cannot load plug-in"), std::string::npos) << message;
    }

    auto probe = Plugin::Load(PROBE_PLUGIN);
    // Model 1 is within the declared count of two, but its factory returns nullptr; model 2 is
    // past the count.
    EXPECT_NE(ErrorOf([&] { Effect(probe, 1); }).find("avxNewModel_v1(1) returned no model"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Effect(probe, 2); }).find("there is no model 2"), std::string::npos);
}
