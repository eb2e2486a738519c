// Rendering frames and fields, fetching other frames, the console, and the
// ways a render fails.
#include <cstring>

#include "probe_fixture.h"

using avxhost::Picture;
using avxhost::Value;

namespace {

// Compares size and every byte, alpha included, so pictures that differ in a single byte or in
// shape are not the same.
bool SamePixels(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Only video type, field mode and dominance are set; every other member keeps the Timeline
// default.
avxhost::Timeline Interlaced(int dominance) {
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = dominance;
    return t;
}

}  // namespace

TEST(Render, WholeFramesReachTheEffectAndComeBack) {
    // With the default mode the probe copies its input, so frame 3 must come back as numbered
    // frame 3 byte for byte.
    auto e = probe::MakeProbe();
    Picture out;
    e->Render(3, out);
    EXPECT_TRUE(SamePixels(out, probe::Numbered(6, 5, 3)));

    e->SetValue("mode", Value::List(3));  // Invert
    e->Render(1, out);
    Picture want = probe::Numbered(6, 5, 1);
    // Inversion touches every byte but the fourth of each pixel, which stays 255; at frame 1,
    // column 1 the first byte 41 becomes 214.
    for (size_t i = 0; i < want.pixels.size(); i++)
        if (i % 4 != 3) want.pixels[i] = static_cast<uint8_t>(255 - want.pixels[i]);
    EXPECT_TRUE(SamePixels(out, want));
}

// Five rows: the odd field has rows 0, 2, 4 and the even field rows 1, 3.
TEST(Render, FieldsAreSplitInDominanceOrderAndWovenBackLosslessly) {
    for (int dominance : {avxFieldOdd, avxFieldEven}) {
        // A fresh effect for each dominance, so console lines from the first pass cannot leak into
        // the second.
        auto e = probe::MakeProbe();
        e->SetTimeline(Interlaced(dominance));
        Picture out;
        // One frame render runs Execute once per field, and the host weaves both results back, so
        // an unchanged frame 2 proves nothing was lost.
        e->Render(2, out);
        EXPECT_TRUE(SamePixels(out, probe::Numbered(6, 5, 2))) << "dominance " << dominance;

        // Both "frame=" and "input=" lines are written once per Execute, hence two of each; of the
        // "host " lines only the first is checked below.
        auto frames = probe::Lines(*e, "frame=");
        auto sizes = probe::Lines(*e, "input=");
        auto hosts = probe::Lines(*e, "host ");
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_EQ(sizes.size(), 2u);
        // The second Execute gets the other field, worked out here as 1 - dominance.
        const int other = 1 - dominance;
        // The first 16 characters are exactly "frame=2 field=N ", so the rest of the line is
        // ignored.
        EXPECT_EQ(frames[0].substr(0, 16), "frame=2 field=" + std::to_string(dominance) + " ");
        EXPECT_EQ(frames[1].substr(0, 16), "frame=2 field=" + std::to_string(other) + " ");
        // The odd field holds rows 0, 2 and 4 of the five, so 3 rows; the even field holds rows 1
        // and 3, so 2.
        auto rows = [](int field) { return field == avxFieldOdd ? 3 : 2; };
        // For the odd field this gives "input=6x3 output=6x3 matte=0\n"; matte is 0 since no matte
        // clip is attached.
        auto size = [&](int field) {
            std::string r = std::to_string(rows(field));
            return "input=6x" + r + " output=6x" + r + " matte=0\n";
        };
        EXPECT_EQ(sizes[0], size(dominance));
        EXPECT_EQ(sizes[1], size(other));
        // The odd field is the top one; bounds cover the field picture.
        EXPECT_NE(hosts[0].find("video=1 fieldmode=2 dominance=" + std::to_string(dominance) +
                                " topness=0 top=" + std::to_string(dominance == avxFieldOdd) +
                                " type=1 window=1 bounds=0,0,5," + std::to_string(rows(dominance) - 1)),
                  std::string::npos)
            << hosts[0];
    }
}

TEST(Render, AlternateFramesAreServedInsideTheEffectOnly) {
    // offset and field feed fetchFrame and fetchField; rows, first and step say which source rows
    // land in output rows 0 upward, and every other output row must be zero.
    struct Case {
        int frame, offset, field;
        bool ok;
        int source;       // the source frame shown
        int rows, first, step;
    } cases[] = {
        {1, 1, avxFieldEven, true, 2, 2, 1, 2},  // next frame's rows 1, 3
        {1, 2, avxFieldOdd, true, 3, 3, 0, 2},   // rows 0, 2, 4
        {2, -2, avxFieldBoth, true, 0, 5, 0, 1},
        {4, 1, avxFieldBoth, false, 0, 0, 0, 1},  // past the end
        {0, -1, avxFieldOdd, false, 0, 0, 0, 1},  // before the start
    };
    for (const auto& c : cases) {
        auto e = probe::MakeProbe();
        // Mode 1 makes the probe fetch the frame at the given offset and field and show it,
        // writing one "fetch " line.
        e->SetValue("mode", Value::List(1));
        e->SetValue("fetchFrame", Value::Number(c.offset));
        e->SetValue("fetchField", Value::List(c.field));
        Picture out;
        e->Render(c.frame, out);
        auto fetch = probe::Lines(*e, "fetch ");
        ASSERT_EQ(fetch.size(), 1u);
        // std::to_string of a bool yields "1" or "0", matching the probe's ok= field.
        EXPECT_NE(fetch[0].find("ok=" + std::to_string(c.ok)), std::string::npos) << fetch[0];
        Picture src = probe::Numbered(6, 5, c.source);
        // Output row y must equal source row first + y * step; in the first case output row 1 is
        // source row 1 + 1 * 2 = 3. A failed fetch has rows 0, so the whole picture must be black.
        for (int y = 0; y < 5; y++) {
            bool shown = y < c.rows;
            const uint8_t* want = src.Row(c.first + y * c.step);
            // 24 bytes is one row: 6 pixels of 4 bytes.
            for (int x = 0; x < 24; x++)
                ASSERT_EQ(out.Row(y)[x], shown ? want[x] : 0) << "frame " << c.frame << " row " << y;
        }
    }
}

// A clip whose frame 2 cannot be read, as a damaged file would be.
class DamagedClip : public avxhost::MemoryClip {
public:
    using MemoryClip::MemoryClip;
    // Every frame but 2 comes from the stored pictures; frame 2 throws as a decoder error would.
    std::shared_ptr<const Picture> Frame(int n) override {
        if (n == 2) throw avxhost::Error("damaged.mkv: frame 2 cannot be decoded");
        return MemoryClip::Frame(n);
    }
};

TEST(Render, CountsTheFramesTheEffectFetches) {
    auto e = probe::MakeProbe();
    Picture out;
    e->Render(0, out);  // copying its input fetches nothing
    EXPECT_EQ(e->AlternateFrameFetches(), 0);
    e->SetValue("mode", Value::List(1));
    e->SetValue("fetchFrame", Value::Number(1));
    // Frame 0 with offset 1 fetches frame 1; frame 4 asks for frame 5, which does not exist, yet
    // the request still counts, giving 2.
    e->Render(0, out);
    e->Render(4, out);  // frame 5 is outside the effect: asked for, not answered
    EXPECT_EQ(e->AlternateFrameFetches(), 2);
}

TEST(Render, AnUnreadableFrameFailsTheFetchNotTheEffect) {
    // Built by hand rather than with MakeProbe so the damaged clip can be attached as the input.
    avxhost::Effect e(probe::LoadProbe(), 0);
    std::vector<Picture> frames;
    for (int n = 0; n < 4; n++) frames.push_back(probe::Numbered(6, 5, n));
    e.AttachClip("input", std::make_shared<DamagedClip>(std::move(frames)));
    e.SetValue("mode", Value::List(1));
    e.SetValue("fetchFrame", Value::Number(1));
    Picture out;
    e.Render(1, out);  // the probe carries on with black
    // Rendering frame 1 with offset 1 fetches frame 2, which throws inside the clip; the fetch
    // reports ok=0 while Render itself returns normally.
    EXPECT_NE(probe::Lines(e, "fetch ")[0].find("frame=2 field=2 size=6x5 ok=0"), std::string::npos);
    // Where the frame is one the host must hand over itself, the render fails with the reason.
    e.SetValue("mode", Value::List(0));
    try {
        // Copy mode needs frame 2 as the input, which the host reads itself, so the clip's error
        // leaves Render with its own message.
        e.Render(2, out);
        ADD_FAILURE();
    } catch (const avxhost::Error& err) {
        EXPECT_NE(std::string(err.what()).find("frame 2 cannot be decoded"), std::string::npos) << err.what();
    }
}

TEST(Render, ConsoleLinesArriveInOrderAtTheSinkToo) {
    auto e = probe::MakeProbe();
    std::vector<std::string> sunk;
    // The sink is called once for each line as it is added, so it must end up equal to the stored
    // console.
    e->SetConsoleSink([&](const std::string& s) { sunk.push_back(s); });
    Picture out;
    e->Render(0, out);
    e->Render(1, out);
    // Changed before frame 2 and set back afterwards, so only the third render's description line
    // shows it.
    e->SetHostDescription({"Studio", "2.0", "DV Pro", ""});
    e->Render(2, out);
    e->SetHostDescription({"avxhost", "1.0", "", ""});
    const auto& console = e->Console();
    // Each render writes four lines (frame, host, description, input), so three renders give 12,
    // and index 10 is the third render's description.
    ASSERT_EQ(console.size(), 12u);
    EXPECT_EQ(console[0].rfind("frame=0 ", 0), 0u);
    EXPECT_EQ(console[1].rfind("host total=5 rate=25.000 video=0 fieldmode=0", 0), 0u);
    // The four description parts are joined with '|', so the empty fourth part leaves a trailing
    // bar.
    EXPECT_EQ(console[2], "description=avxhost|1.0||\n");
    EXPECT_EQ(console[3], "input=6x5 output=6x5 matte=0\n");
    EXPECT_EQ(console[4].rfind("frame=1 ", 0), 0u);
    EXPECT_EQ(console[10], "description=Studio|2.0|DV Pro|\n");
    EXPECT_EQ(sunk, console);
}

TEST(Render, FailuresCarryTheErrorCodeAndConsole) {
    auto e = probe::MakeProbe();
    Picture out;
    e->SetValue("mode", Value::List(2));  // Fail
    try {
        e->Render(1, out);
        ADD_FAILURE() << "no failure";
    } catch (const avxhost::EffectFailed& f) {
        // The code 7 and the last console line both come from the probe's Fail mode, so the
        // exception carries the console up to the failure.
        EXPECT_EQ(f.errorCode, 7);
        EXPECT_NE(std::string(f.what()).find("Execute failed at frame 1"), std::string::npos) << f.what();
        ASSERT_FALSE(f.console.empty());
        EXPECT_EQ(f.console.back(), "failing on purpose\n");
    }

    // An abort the caller requested makes the effect stop.
    e->SetValue("mode", Value::List(0));
    // With an abort pending, even plain copy mode fails as an EffectFailed.
    e->RequestAbort();
    EXPECT_THROW(e->Render(0, out), avxhost::EffectFailed);

    // The clip has frames 0 to 4, so frame 5 is refused before the effect runs.
    EXPECT_THROW(e->Render(5, out), avxhost::Error);  // past the effect's end
}

TEST(Render, InputsMustBeThereAndOfTheEffectsSize) {
    avxhost::Effect e(probe::LoadProbe(), 0);
    // With no clip attached yet, the timeline's length and size are set here so the render can get
    // as far as checking its inputs.
    avxhost::Timeline t;
    t.length = 3;
    t.width = 6;
    t.height = 5;
    e.SetTimeline(t);
    Picture out;
    try {
        e.Render(0, out);
        ADD_FAILURE();
    } catch (const avxhost::Error& err) {
        EXPECT_NE(std::string(err.what()).find("input \"input\" has no clip"), std::string::npos) << err.what();
    }
    e.AttachClip("input", probe::NumberedClip(6, 5, 3));
    // The matte holds one frame, so for frame 2 it is attached yet has no picture to give.
    e.AttachClip("matte", probe::NumberedClip(6, 5, 1));  // shorter: black past its end
    e.SetValue("mode", Value::List(1));
    e.SetValue("fetchFrame", Value::Number(0));
    e.Render(2, out);
    EXPECT_NE(probe::Lines(e, "input=")[0].find("matte=1"), std::string::npos);
    // Filling the buffer with 0x55 first shows that every byte was written afterwards.
    std::vector<uint8_t> pixels(6 * 5 * 4, 0x55);
    avxImage image(6, 5, 24, pixels.data(), {0, 8, 6});
    // This asks for frame 2 of the one-frame matte; the call still succeeds and overwrites every
    // byte with zero, the black served past a clip's end.
    EXPECT_TRUE(e.Instance()->GetAlternateFrame(1, 2, &image, avxFieldBoth));
    EXPECT_EQ(pixels, std::vector<uint8_t>(6 * 5 * 4, 0));

    // A matte of 4x4 no longer matches the 6x5 effect, so the render fails.
    e.AttachClip("matte", probe::NumberedClip(4, 4, 3));
    EXPECT_THROW(e.Render(0, out), avxhost::Error);
    // Attaching to an input name the effect does not declare is refused at once.
    EXPECT_THROW(e.AttachClip("nothing", probe::NumberedClip(6, 5, 3)), avxhost::Error);
}
