// The effect: its parameters, the preparation of the output, where each
// display lands, and fields against progressive frames.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "gratix_test_support.h"

namespace {

using avxhost::Value;
using gratix_test::Frame;
using gratix_test::IsTrace;
using gratix_test::MakeGratix;
using gratix_test::PixelOf;
using gratix_test::Rgb;
using gratix_test::StillClip;

// Checks the identity, the single format and the single output, then each listed parameter's
// label, kind, group and default; only number parameters also have their range, number type and
// size checked.
TEST(GratixEffect, ParametersAndDefaults) {
    auto fx = MakeGratix();
    EXPECT_EQ(fx->Identity().name, "Gratix");
    EXPECT_EQ(fx->Identity().category, "Velmar");
    ASSERT_EQ(fx->Formats().size(), 1u);
    EXPECT_EQ(fx->Formats()[0].imageFormat, 6);
    ASSERT_EQ(fx->Outputs().size(), 1u);

    // One expected parameter. def is compared with defaultValue.v[0] for every kind, but min and
    // max are read only for number kinds, so list and boolean rows carry 0 there unused.
    struct Expect {
        const char* key;
        const char* label;
        int kind;
        const char* group;
        double def, min, max;
    };
    const Expect table[] = {
        {"method0", "Main", avxKindList, "main", 0, 0, 0},
        {"quadenable", "Quad", avxKindGroupEnable, "quad", 1, 0, 0},
        {"method1", "Top L", avxKindList, "quad", 0, 0, 0},
        {"method2", "Top R", avxKindList, "quad", 1, 0, 0},
        {"method3", "Bot L", avxKindList, "quad", 7, 0, 0},
        {"method4", "Bot R", avxKindList, "quad", 2, 0, 0},
        {"signalbrightness", "Intensity", avxKindNumber, "view", 50, 0, 100},
        {"formbrightness", "Scale", avxKindNumber, "view", 100, 0, 100},
        {"setup", "Setup 7.5 IRE", avxKindBoolean, "view", 1, 0, 0},
        {"truecolor", "True Color", avxKindBoolean, "view", 0, 0, 0},
        {"background", "Background", avxKindBoolean, "view", 0, 0, 0},
        {"ychigh", "YC high %", avxKindNumber, "safecolorwarning", 110, 100, 136},
        {"yclow", "YC low %", avxKindNumber, "safecolorwarning", -30, -43, 0},
        {"yhigh", "Y high %", avxKindNumber, "safecolorwarning", 109, 0, 109},
        {"ylow", "Y low %", avxKindNumber, "safecolorwarning", -9, -9, 0},
        {"rhigh", "R high", avxKindNumber, "safecolorwarning", 255, 0, 255},
        {"blow", "B low", avxKindNumber, "safecolorwarning", 0, 0, 255},
        {"scanleft", "Left", avxKindNumber, "bounds", 0, 0, 1000},
        {"scanheight", "Height", avxKindNumber, "bounds", 1000, 0, 1000},
    };
    // Each failure is tagged with the key, so a wrong row in the table names the parameter it
    // belongs to.
    for (const auto& e : table) {
        const avxhost::ParamInfo& p = fx->Parameter(e.key);
        EXPECT_EQ(p.label, e.label) << e.key;
        EXPECT_EQ(p.kind, e.kind) << e.key;
        EXPECT_EQ(p.group, e.group) << e.key;
        EXPECT_EQ(p.defaultValue.v[0], e.def) << e.key;
        if (e.kind == avxKindNumber) {
            EXPECT_EQ(p.minimum, e.min) << e.key;
            EXPECT_EQ(p.maximum, e.max) << e.key;
            EXPECT_EQ(p.numberType, 1) << e.key;
            EXPECT_EQ(p.size, 4) << e.key;
        }
    }
    // The table lists only some of the values, so this total catches a parameter added or dropped
    // anywhere.
    EXPECT_EQ(fx->Parameters().size(), 30u);  // 5 groups and 25 values
    // The main list has fewer items than a quarter's list. Index 8, the last of a quarter's nine,
    // is "None", the item the later tests use to leave a quarter untouched.
    EXPECT_EQ(fx->Parameter("method0").items.size(), 7u);
    EXPECT_EQ(fx->Parameter("method4").items.size(), 9u);
    EXPECT_EQ(fx->Parameter("method4").items[8], "None");
    EXPECT_EQ(fx->Parameter("method1").items[5], "YCbCr Parade");
    // The two group parameters differ in flag, with the view group at 1 and the warning group at
    // 0.
    EXPECT_EQ(fx->Parameter("safecolorwarning").flag, 0);
    EXPECT_EQ(fx->Parameter("view").flag, 1);
}

// Builds a fixed, repeatable pattern whose channels stay inside 40..239, 60..209 and 30..209. No
// input pixel is black, so a black output pixel can only have been drawn. For example, pixel (1,
// 1) is {50, 61, 36}.
Frame Noise(int w, int h) {
    Frame f(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) f.Set(x, y, {40 + (x * 7 + y * 3) % 200, 60 + (x * y) % 150, 30 + (x + 5 * y) % 180});
    return f;
}

// Only the three colour channels are compared; any other member of Rgb is ignored.
bool SameRgb(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(GratixEffect, QuartersStartBlackExceptNoneAndBackground) {
    // 400 x 300: a Y waveform top left, vectorscope top right, the picture
    // bottom left and "None" bottom right; no display reaches that quarter.
    const Frame in = Noise(400, 300);
    auto fx = MakeGratix();
    fx->AttachClip("input", StillClip(in));
    fx->SetValue("method1", Value::List(0));
    fx->SetValue("method2", Value::List(2));
    fx->SetValue("method3", Value::List(7));
    fx->SetValue("method4", Value::List(8));
    avxhost::Picture out;
    fx->Render(0, out);
    // Bottom right quarter, x 200..399 and y 150..299: every pixel must equal the input, because
    // "None" draws nothing there.
    for (int y = 150; y < 300; y++)
        for (int x = 200; x < 400; x++) ASSERT_TRUE(SameRgb(PixelOf(out, x, y), in.Get(x, y))) << x << "," << y;
    // Both points lie inside the waveform quarter, clear of its trace; they are black only because
    // the quarter was cleared and not copied from the input.
    EXPECT_TRUE(SameRgb(PixelOf(out, 1, 1), {0, 0, 0}));
    EXPECT_TRUE(SameRgb(PixelOf(out, 195, 2), {0, 0, 0}));
    // The reduced picture: every second pixel of the frame.
    EXPECT_TRUE(SameRgb(PixelOf(out, 30, 160), in.Get(60, 20)));

    // With the background flag on, the quarters start from the input instead of black, so the same
    // two points now match the input.
    fx->SetValue("background", Value::Flag(true));
    fx->Render(0, out);
    EXPECT_TRUE(SameRgb(PixelOf(out, 1, 1), in.Get(1, 1)));
    EXPECT_TRUE(SameRgb(PixelOf(out, 195, 2), in.Get(195, 2)));
}

TEST(GratixEffect, ProgressiveImageQuarterStaysInItsQuarter) {
    // The reduced picture is half the frame's height on progressive material:
    // the quarter below ("None") keeps the input.
    const Frame in = Noise(80, 60);
    auto fx = MakeGratix();
    fx->AttachClip("input", StillClip(in));
    fx->SetValue("method1", Value::List(7));
    // Sets method2..method4 to "None", so only the reduced picture in the top left draws anything.
    for (int q = 2; q <= 4; q++) fx->SetValue("method" + std::to_string(q), Value::List(8));
    avxhost::Picture out;
    fx->Render(0, out);
    // The top left quarter is 40 x 30. Output (x, y) takes input (2x, 2y); for example (39, 29)
    // comes from (78, 58).
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) ASSERT_TRUE(SameRgb(PixelOf(out, x, y), in.Get(2 * x, 2 * y))) << x << "," << y;
    // The whole lower half must equal the input, which shows that the picture never spills below
    // row 29 on progressive material.
    for (int y = 30; y < 60; y++)
        for (int x = 0; x < 80; x++) ASSERT_TRUE(SameRgb(PixelOf(out, x, y), in.Get(x, y))) << x << "," << y;
}

// Rows of the output holding trace pixels.
std::vector<int> TraceRows(const avxhost::Picture& out) {
    std::vector<int> rows;
    // A row is listed once however many trace pixels it has, so the result is ascending and free
    // of duplicates.
    for (int y = 0; y < out.height; y++) {
        int n = 0;
        for (int x = 0; x < out.width; x++) n += IsTrace(PixelOf(out, x, y));
        if (n > 0) rows.push_back(y);
    }
    return rows;
}

// videoType and fieldMode go to the timeline and fieldOrder to the clip; the progressive cases
// pass -1.
struct Material {
    const char* name;
    int videoType, fieldMode, fieldOrder;
};

// Renders one display over the whole frame: quadenable is false, so method0 alone chooses what is
// drawn.
avxhost::Picture RenderOn(const Frame& in, const Material& m, int display) {
    auto fx = MakeGratix();
    fx->AttachClip("input", StillClip(in, 1, m.fieldOrder));
    avxhost::Timeline t;
    t.videoType = m.videoType;
    t.fieldMode = m.fieldMode;
    fx->SetTimeline(t);
    fx->SetValue("quadenable", Value::Flag(false));
    fx->SetValue("method0", Value::List(display));
    fx->SetValue("formbrightness", Value::Number(0));
    avxhost::Picture out;
    fx->Render(0, out);
    return out;
}

TEST(GratixEffect, FlatGreyTraceLandsOnItsRowOnFramesAndFields) {
    // 40 x 30, Y waveform full frame: area 36 wide at x 2; 27 lines at y 1,
    // waveform 24 lines high. Grey 128 (level 0.50196): line 1 + 24 x 0.49804
    // = 12.95. A progressive frame draws it on row 12; fields draw frame line
    // 12 each, which the top field keeps on row 12 and the bottom field on 13.
    const Frame grey(40, 30, {128, 128, 128});
    const Material progressive = {"progressive", avxVideoProgressive, avxFieldModeFrames, -1};
    const Material whole = {"interlaced whole frames", avxVideo525, avxFieldModeFrames, 0};
    const Material fields = {"fields", avxVideo525, avxFieldModeFields, 0};
    const Material pal = {"625 fields", avxVideo625, avxFieldModeFields, 1};
    EXPECT_EQ(TraceRows(RenderOn(grey, progressive, 0)), std::vector<int>{12});
    // Interlaced material rendered as whole frames behaves like progressive material: a single
    // trace row.
    EXPECT_EQ(TraceRows(RenderOn(grey, whole, 0)), std::vector<int>{12});
    // Field mode draws the trace once per field, giving the two rows 12 and 13 that the comment
    // above derives.
    EXPECT_EQ(TraceRows(RenderOn(grey, fields, 0)), (std::vector<int>{12, 13}));
    // 625 material with field order 1 gives the same two rows as the 525 case.
    EXPECT_EQ(TraceRows(RenderOn(grey, pal, 0)), (std::vector<int>{12, 13}));
}

TEST(GratixEffect, VectorscopeDotSitsInItsTargetBox) {
    // 80 x 60, vectorscope full frame: height trunc(54 x 1.1) = 59, width
    // (59 x 80 / 60) x 3 / 4 = 58, centred at x 11, y 0. 75 % red: u 0.42279,
    // t 0.17843: the dot on (11 + 24.5, 10.5); its box spans 34..36, 9..11.
    const Frame red(80, 60, {180, 16, 16});
    // Collects every trace pixel row by row, so the expected lists are ordered by y, then by x.
    auto dots = [](const avxhost::Picture& out) {
        std::vector<std::pair<int, int>> at;
        for (int y = 0; y < out.height; y++)
            for (int x = 0; x < out.width; x++)
                if (IsTrace(PixelOf(out, x, y))) at.emplace_back(x, y);
        return at;
    };
    const Material progressive = {"progressive", avxVideoProgressive, avxFieldModeFrames, -1};
    const Material fields = {"fields", avxVideo525, avxFieldModeFields, 0};
    // One trace pixel, at (35, 10), inside the 34..36, 9..11 box.
    EXPECT_EQ(dots(RenderOn(red, progressive, 2)), (std::vector<std::pair<int, int>>{{35, 10}}));
    // Fields: each field is 30 rows; the same frame-line geometry, one dot per field.
    EXPECT_EQ(dots(RenderOn(red, fields, 2)), (std::vector<std::pair<int, int>>{{35, 10}, {35, 11}}));
}

TEST(GratixEffect, ScanBoundsChooseTheSampledPart) {
    // Left half grey 64, right half grey 192; scanning only the right half
    // leaves only the 192 line.
    Frame in(40, 30, {64, 64, 64});
    for (int y = 0; y < 30; y++)
        for (int x = 20; x < 40; x++) in.Set(x, y, {192, 192, 192});
    auto fx = MakeGratix();
    fx->AttachClip("input", StillClip(in));
    fx->SetValue("quadenable", Value::Flag(false));
    fx->SetValue("formbrightness", Value::Number(0));
    // Scan bounds run 0..1000 across the frame, so 500 starts sampling at x 20 of 40, exactly
    // where the 192 half begins.
    fx->SetValue("scanleft", Value::Number(500));
    avxhost::Picture out;
    fx->Render(0, out);
    // 192: 1 + 24 x (1 - 0.75294) = 6.9.
    EXPECT_EQ(TraceRows(out), std::vector<int>{6});
    // A scan width of 0 samples no pixels, so no trace is drawn.
    fx->SetValue("scanwidth", Value::Number(0));
    fx->Render(0, out);
    EXPECT_TRUE(TraceRows(out).empty());
}

// The avxhost program on real media, progressive and interlaced.
std::vector<int> TraceRowsOfFile(const std::string& media, int w, int h) {
    // Only the first frame's bytes are used; a decode shorter than one frame fails the check and
    // leaves the picture as constructed.
    const std::string raw = cli::DecodeBGRA(media);
    EXPECT_GE(raw.size(), static_cast<size_t>(w) * h * 4);
    avxhost::Picture p(w, h);
    // p.pixels holds 4 bytes per pixel, so exactly one w x h BGRA frame is copied.
    if (raw.size() >= p.pixels.size()) std::copy(raw.begin(), raw.begin() + p.pixels.size(), p.pixels.begin());
    return TraceRows(p);
}

// Two 40 x 30 clips of grey 0x808080 (level 128), 0.12 s long at 25 fps, are made: one
// progressive, one encoded as top field first. The command-line host renders each, and the rows
// expected match the in-process grey test.
TEST(GratixEffect, AvxhostDrawsProgressiveAndInterlacedClips) {
    using cli::Quote;
    const std::string dir = cli::Folder("gratix");
    const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=0x808080:size=40x30:rate=25:duration=0.12 ";
    ASSERT_EQ(cli::Shell(make + "-c:v ffv1 -pix_fmt bgra " + Quote(dir + "/p.mkv")).code, 0);
    ASSERT_EQ(cli::Shell(make + "-vf setfield=tff -c:v ffv1 -pix_fmt bgra -field_order tt " + Quote(dir + "/i.mkv")).code, 0);
    for (const std::string name : {"p", "i"}) {
        cli::Run r = cli::Avxhost("render " + Quote(GRATIX_PLUGIN_PATH) + " -i " + Quote(dir + "/" + name + ".mkv") +
                                  " -o " + Quote(dir + "/" + name + "_out.mkv") +
                                  " --set quadenable=false --set formbrightness=0");
        ASSERT_EQ(r.code, 0) << r.out;
    }
    EXPECT_EQ(TraceRowsOfFile(dir + "/p_out.mkv", 40, 30), std::vector<int>{12});
    EXPECT_EQ(TraceRowsOfFile(dir + "/i_out.mkv", 40, 30), (std::vector<int>{12, 13}));
}

}  // namespace
