// Keyframed values, the storage fields written before Execute, the update
// callback, and instance data.
#include <cstdio>
#include <cstring>

#include "probe_fixture.h"

using avxhost::Value;

namespace {

// What the probe printed about its storage fields at one Execute.
struct Seen {
    // Fields start at -1 so a value the probe never printed stands out.
    int frame = -1, field = -1, mode = -1, offset = 0, flag = -1, extra = -1;
    double time = -1, gain = -1, tint[3] = {}, area[4] = {};
    char name[64] = {};
};

Seen Parse(const std::string& line) {
    Seen s;
    // %63s fills name with at most 63 characters plus the zero and stops at the first space, so
    // names with spaces would break the parse.
    int n = std::sscanf(line.c_str(),
                        "frame=%d field=%d mode=%d time=%lf gain=%lf offset=%d flag=%d extra=%d "
                        "name=%63s tint=%lf,%lf,%lf area=%lf,%lf,%lf,%lf",
                        &s.frame, &s.field, &s.mode, &s.time, &s.gain, &s.offset, &s.flag, &s.extra,
                        s.name, &s.tint[0], &s.tint[1], &s.tint[2], &s.area[0], &s.area[1],
                        &s.area[2], &s.area[3]);
    // Fewer than 16 conversions means the line did not match the format; the partly filled Seen is
    // still returned.
    EXPECT_EQ(n, 16) << line;
    return s;
}

Seen RenderAndRead(avxhost::Effect& e, int frame) {
    // Clearing first leaves only this render's lines, so exactly one "frame=" line is expected.
    e.ClearConsole();
    avxhost::Picture out;
    e.Render(frame, out);
    auto lines = probe::Lines(e, "frame=");
    EXPECT_EQ(lines.size(), 1u);
    // On no line a default Seen comes back, whose -1 fields fail the caller's checks.
    return lines.empty() ? Seen{} : Parse(lines[0]);
}

}  // namespace

// Keys at 0, 0.5 and 1 on a five-frame clip put frames at times 0, .25, .5, .75, 1.
// Numbers interpolate linearly; every other kind holds the last key at or before.
TEST(Values, KeyframesOfEveryKindReachTheStorageFields) {
    auto e = probe::MakeProbe();
    e->SetKeyframes({0.0, 0.5, 1.0});
    // Sets keys 0, 1 and 2 of one parameter in turn.
    auto key = [&](const char* a, Value v0, Value v1, Value v2) {
        e->SetValueAt(a, 0, v0);
        e->SetValueAt(a, 1, v1);
        e->SetValueAt(a, 2, v2);
    };
    key("gain", Value::Number(0), Value::Number(100), Value::Number(200));
    key("offset", Value::Number(-10), Value::Number(10), Value::Number(20));
    key("mode", Value::List(0), Value::List(3), Value::List(0));
    key("flag", Value::Flag(true), Value::Flag(false), Value::Flag(true));
    key("name", Value::String("a"), Value::String("b"), Value::String("c"));
    key("tint", Value::Colour(0, 0, 0), Value::Colour(1, 0.5, 0), Value::Colour(0, 0, 1));
    key("area", Value::Rect(-0.5, -0.5, 0, 0), Value::Rect(0, 0, 0.5, 0.5), Value::Rect(0.1, 0.1, 0.2, 0.2));

    struct Want {
        int frame;
        double gain;
        int offset, mode, flag;
        const char* name;
        double tint0, area0;
    } wants[] = {
        {0, 0, -10, 0, 1, "a", 0, -0.5},
        {1, 50, 0, 0, 1, "a", 0, -0.5},
        {2, 100, 10, 3, 0, "b", 1, 0},
        {3, 150, 15, 3, 0, "b", 1, 0},
        {4, 200, 20, 0, 1, "c", 0, 0.1},
    };
    for (const auto& w : wants) {
        Seen s = RenderAndRead(*e, w.frame);
        EXPECT_EQ(s.frame, w.frame);
        // Five frames over times 0 to 1 put frame n at n / 4.
        EXPECT_DOUBLE_EQ(s.time, w.frame * 0.25);
        EXPECT_DOUBLE_EQ(s.gain, w.gain) << "frame " << w.frame;
        EXPECT_EQ(s.offset, w.offset) << "frame " << w.frame;
        EXPECT_EQ(s.mode, w.mode) << "frame " << w.frame;
        EXPECT_EQ(s.flag, w.flag) << "frame " << w.frame;
        EXPECT_STREQ(s.name, w.name) << "frame " << w.frame;
        EXPECT_DOUBLE_EQ(s.tint[0], w.tint0) << "frame " << w.frame;
        EXPECT_DOUBLE_EQ(s.area[0], w.area0) << "frame " << w.frame;
    }
}

TEST(Values, NewKeyTimesKeepTheCurveAndAnEffectCanAddAKey) {
    auto e = probe::MakeProbe();
    e->SetKeyframes({0.0, 1.0});
    e->SetValueAt("gain", 0, Value::Number(0));
    e->SetValueAt("gain", 1, Value::Number(200));
    e->SetValueAt("mode", 1, Value::List(3));
    // Inserting a key at 0.25 keeps gain on its old line, so the new key 1 reads 50, while mode
    // holds its value from time 0.
    e->SetKeyframes({0.0, 0.25, 1.0});
    EXPECT_EQ(e->GetValueAt("gain", 1), Value::Number(50));
    EXPECT_EQ(e->GetValueAt("mode", 1), Value::List(0));

    // Setting a value between keys adds an effect-wide key there.
    auto* gain = dynamic_cast<avxPNumber*>(e->Instance()->FindParameter("gain"));
    ASSERT_NE(gain, nullptr);
    // Setting gain at a time with no key adds a key at 0.625 to every parameter, so Keyframes
    // gains an entry too.
    EXPECT_TRUE(gain->SetValue(0.625, 7));
    EXPECT_EQ(e->Keyframes(), (std::vector<double>{0.0, 0.25, 0.625, 1.0}));
    EXPECT_EQ(gain->GetNumKeys(), 4);
    EXPECT_DOUBLE_EQ(gain->GetKey(2)->GetTime(), 0.625);
    EXPECT_DOUBLE_EQ(gain->GetKeyTime(2), 0.625);
    auto* name = dynamic_cast<avxPString*>(e->Instance()->FindParameter("name"));
    ASSERT_NE(name, nullptr);
    // 0.25 already is a key, so only that key's name changes.
    EXPECT_TRUE(name->SetValue(0.25, "quarter"));
    char text[4];
    // Time 0.3 holds the key at 0.25; the 4-byte buffer takes 3 characters and the terminating
    // zero.
    EXPECT_TRUE(name->GetValue(0.3, text, sizeof text));
    EXPECT_STREQ(text, "qua");  // cut to fit, zero-terminated
    EXPECT_EQ(e->GetValueAt("name", 0), Value::String("probe"));
    EXPECT_EQ(e->GetValueAt("gain", 2), Value::Number(7));
    EXPECT_EQ(e->GetValueAt("mode", 2), Value::List(0));
    // 0.8125 lies halfway between the keys at 0.625 (7) and 1 (200), so the value is 103.5.
    EXPECT_DOUBLE_EQ(gain->GetValue(0.8125), 7 + (200 - 7) * 0.5);
}

TEST(Values, BadValuesAreRefusedWithTheirReason) {
    auto e = probe::MakeProbe();
    struct Case {
        std::function<void()> act;
        std::string expect;
    } cases[] = {
        {[&] { e->SetValue("nope", Value::Number(1)); }, "has no parameter \"nope\""},
        {[&] { e->SetValue("gain", Value::String("x")); }, "\"gain\" is a number, not a string"},
        {[&] { e->SetValue("gain", Value::Number(300)); }, "takes 0 to 200, not 300"},
        {[&] { e->SetValue("mode", Value::List(4)); }, "has 4 entries (0 to 3), not 4"},
        {[&] { e->SetValue("mode", Value::Number(1.5)); }, "has 4 entries"},
        {[&] { e->SetValue("name", Value::String(std::string(300, 'x'))); }, "at most 255 characters"},
        {[&] { e->SetValue("group#2", Value::Flag(true)); }, "is a group and holds no value"},
        {[&] { e->SetValueAt("gain", 5, Value::Number(1)); }, "there is no key 5"},
        {[&] { e->SetKeyframes({0.0, 1.5}); }, "keyframe time 1.5 is not within 0 to 1"},
    };
    for (const auto& c : cases) {
        // Each act must throw avxhost::Error whose text contains the expected reason.
        try {
            c.act();
            ADD_FAILURE() << "no error, expected: " << c.expect;
        } catch (const avxhost::Error& err) {
            EXPECT_NE(std::string(err.what()).find(c.expect), std::string::npos) << err.what();
        }
    }
    // After every refused call gain still reads 100 at time 0.5.
    EXPECT_EQ(e->GetValue("gain", 0.5), Value::Number(100));  // nothing was changed
}

TEST(Values, UpdateCallbackSeesTheTouchedParameterAndItsActiveKey) {
    auto e = probe::MakeProbe();
    e->SetKeyframes({0.0, 0.5, 1.0});
    // Key 1 is the active key; afterwards all three keys hold 42, and Edit returns true, where the
    // edit of offset below returns false.
    EXPECT_TRUE(e->Edit("gain", Value::Number(42), 1));
    EXPECT_EQ(probe::Lines(*e, "touched"), (std::vector<std::string>{"touched gain active=1 keys=3\n"}));
    for (int k = 0; k < 3; k++) EXPECT_EQ(e->GetValueAt("gain", k), Value::Number(42));

    // An edit of a parameter the callback does not watch changes nothing more;
    // the earlier touch has been cleared.
    e->ClearConsole();
    EXPECT_FALSE(e->Edit("offset", Value::Number(3)));
    EXPECT_TRUE(probe::Lines(*e, "touched").empty());

    // An edit at every key has no active key.
    EXPECT_FALSE(e->Edit("mode", Value::List(2)));
    EXPECT_EQ(probe::Lines(*e, "touched"), (std::vector<std::string>{"touched mode active=-1 keys=3\n"}));

    // Nor has a key changed without being selected: the value lands on that key alone.
    e->ClearConsole();
    // The final false means key 2 is not selected, so again there is no active key and only key 2
    // takes the value.
    EXPECT_FALSE(e->Edit("gain", Value::Number(7), 2, false));
    EXPECT_EQ(probe::Lines(*e, "touched"), (std::vector<std::string>{"touched gain active=-1 keys=3\n"}));
    EXPECT_EQ(e->GetValueAt("gain", 1), Value::Number(42));
    EXPECT_EQ(e->GetValueAt("gain", 2), Value::Number(7));
}

TEST(Values, InstanceDataRoundTripsAnyBytes) {
    auto e = probe::MakeProbe();
    avxhost::Picture out;
    e->Render(0, out);
    // Before any data is set, the probe prints no "data=" line at Execute.
    EXPECT_FALSE(e->HasInstanceData());
    EXPECT_TRUE(probe::Lines(*e, "data=").empty());

    const std::vector<std::vector<uint8_t>> blocks = {
        {},                                     // zero bytes is data too
        {'a', 'b', 'c', 0, 'd', 'e', 'f'},      // text with a zero inside
        {0xff, 0x00, 0x80},                     // any bytes
    };
    for (const auto& block : blocks) {
        e->SetInstanceData(block);
        EXPECT_TRUE(e->HasInstanceData());
        EXPECT_EQ(e->InstanceData(), block);
        int32_t size = -1;
        // The raw call returns a non-null pointer even for zero bytes, with the size written
        // through the pointer.
        const void* data = e->Instance()->GetInstanceData(&size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(size, static_cast<int32_t>(block.size()));
        // memcmp is skipped when the block is empty.
        if (!block.empty()) {
            EXPECT_EQ(std::memcmp(data, block.data(), block.size()), 0);
        }
    }
    // The effect stores its own, and reads it back at the next Execute.
    const char text[] = "colour=2";
    // sizeof text counts the terminating zero, so 9 bytes are stored.
    e->Instance()->SetInstanceData(text, sizeof text);
    EXPECT_EQ(e->InstanceData().size(), sizeof text);
    e->ClearConsole();
    e->Render(0, out);
    // The probe prints the byte count, then the text up to its zero.
    EXPECT_EQ(probe::Lines(*e, "data="), (std::vector<std::string>{"data=9:colour=2\n"}));
}
