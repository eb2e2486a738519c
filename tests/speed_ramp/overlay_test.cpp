// The speed graph overlay as an editor uses it: parked on a frame, drawn,
// clicked, and the effect's parameters taken after a click that changed them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tempix_pen.h"
#include "tempix_test_support.h"

namespace {

using avxhost::Effect;
using avxhost::Mouse;
using avxhost::Picture;
using avxhost::Value;
using tempix_test::Contains;
using tempix_test::EncodedClip;
using tempix_test::MakeTempix;

constexpr uint32_t kClear = 0;
constexpr uint32_t kBand = TempixColour(141, 11, 141, 180);  // the magenta band over nothing
constexpr uint32_t kGreen = TempixColour(16, 255, 16, 255);
constexpr uint32_t kYellow = TempixColour(16, 230, 230, 255);
constexpr uint32_t kBlue = TempixColour(230, 16, 16, 255);
constexpr uint32_t kDark = TempixColour(16, 16, 16, 255);
constexpr uint32_t kGrey = TempixColour(80, 80, 80, 255);
constexpr uint32_t kLight = TempixColour(230, 230, 230, 255);  // label boxes, enabled buttons
constexpr uint32_t kDisabled = TempixColour(128, 128, 128, 255);
constexpr uint32_t kBackdrop = TempixColour(7, 7, 7, 119);       // 16 * 119 / 255 over nothing
constexpr uint32_t kDimmed = TempixColour(9, 9, 9, 119);         // 2380 / 255 over nothing
// Magenta under the backdrop: (230 * 136 + 16 * 119) / 255 = 130.
constexpr uint32_t kMagentaUnderBackdrop = TempixColour(130, 16, 130, 255);

uint32_t At(const Picture& p, int x, int y) {
    const uint8_t* px = p.Pixel(x, y);
    return TempixColour(px[0], px[1], px[2], px[3]);
}

// Progressive frames at 25 a second with keys at `keys`, played in the order
// `orders`, all at 100 %. Only the graph is shown unless a test says otherwise.
std::unique_ptr<Effect> Ramp(int frames = 11, std::vector<double> keys = {0.0, 0.5, 1.0},
                             std::vector<int> orders = {1, 2, 3}) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(frames, 16, 12));
    avxhost::Timeline t;
    t.videoType = avxVideoProgressive;
    t.fieldMode = avxFieldModeFrames;
    fx->SetTimeline(t);
    fx->SetKeyframes(keys);
    for (size_t k = 0; k < orders.size(); k++) fx->SetValueAt("order", static_cast<int>(k), Value::Number(orders[k]));
    fx->SetValue("showSource", Value::Flag(false));
    fx->SetValue("showTimeCode", Value::Flag(false));
    return fx;
}

// The editor parks on a frame: it shows the rendered frame, then the overlay over it.
Picture Show(Effect& fx, int frame, int width = 133, int height = 104) {
    Picture out;
    fx.Render(frame, out);
    fx.SetCurrentFrame(frame);
    Picture overlay(width, height);
    fx.DrawOverlay(overlay);
    return overlay;
}

// A press and a release at the middle of an overlay pixel; the release's answer.
bool Click(Effect& fx, double x, double y, int width = 133, int height = 104) {
    fx.OverlayMouse(Mouse::Down, (x + 0.5) / width, (y + 0.5) / height);
    return fx.OverlayMouse(Mouse::Up, (x + 0.5) / width, (y + 0.5) / height);
}

std::vector<int> Orders(const Effect& fx) {
    std::vector<int> orders;
    for (size_t k = 0; k < fx.Keyframes().size(); k++)
        orders.push_back(static_cast<int>(fx.GetValueAt("order", static_cast<int>(k)).v[0]));
    return orders;
}

// On a 133 x 104 overlay the graph spans x 23 .. 123 (W = 100) and y 1 .. 101
// (H = 100). Eleven units at position u each: y(p) = 101 - 10 p and
// x(t) = 23 + 100 t. The playhead on frame 5 stands at x 73; the key there
// (order 2) has its buttons in x 67 .. 80, y 25 .. 75: "+" from row 27, its
// order from row 44, "-" from row 61.
TEST(TempixOverlay, DrawsTheGraphOfTheCurve) {
    auto fx = Ramp();
    Picture o = Show(*fx, 5);
    EXPECT_TRUE(Contains(fx->Console(), "Overlay size: 133x104\n"));

    // The source's first and last units (rows 100, 101 and 1, 2), the position now (y 51).
    for (int y : {1, 2, 100, 101}) EXPECT_EQ(At(o, 5, y), kBand) << y;
    for (int y : {50, 51}) EXPECT_EQ(At(o, 5, y), kGreen) << y;
    for (int y : {0, 3, 49, 52, 99, 102}) EXPECT_EQ(At(o, 5, y), kClear) << y;
    // The playhead, top to bottom.
    for (int y : {0, 1, 103}) EXPECT_EQ(At(o, 73, y), kBlue) << y;
    // The curve: a diagonal from (23, 101) to (123, 1).
    for (int k : {17, 40, 62, 90}) EXPECT_EQ(At(o, 23 + k, 101 - k), kYellow) << k;
    EXPECT_EQ(At(o, 40, 83), kClear);

    // Segment 1 starts at (23, 101): too low for its marker below, so above:
    // sprite rows 93 .. 99 pointing down, label box rows 76 .. 92, x 17 .. 30.
    for (int x : {17, 23, 30}) EXPECT_EQ(At(o, x, 93), kDark) << x;
    EXPECT_EQ(At(o, 23, 99), kDark);
    EXPECT_EQ(At(o, 22, 98), kDark);
    EXPECT_EQ(At(o, 23, 98), kGrey);
    EXPECT_EQ(At(o, 17, 80), kDark);   // the box's frame
    EXPECT_EQ(At(o, 19, 89), kLight);  // inside it
    EXPECT_EQ(At(o, 20, 89), kDark);   // the foot of its "1"
    // Segment 3 starts at (123, 1), marker below: sprite rows 2 .. 8, label box from row 9.
    EXPECT_EQ(At(o, 123, 2), kDark);
    EXPECT_EQ(At(o, 123, 3), kGrey);
    EXPECT_EQ(At(o, 118, 10), kLight);
    EXPECT_EQ(At(o, 122, 16), kDark);  // the middle bar of its "3"
    // Segment 2 starts at the selected key: its interior is magenta, under the buttons' backdrop.
    EXPECT_EQ(At(o, 73, 53), kMagentaUnderBackdrop);

    // The buttons: "+" and "-" enabled (the key is neither last nor first), the order between.
    EXPECT_EQ(At(o, 68, 27), kBackdrop);
    EXPECT_EQ(At(o, 70, 33), kLight);  // bar of "+"
    EXPECT_EQ(At(o, 70, 55), kLight);  // foot of "2"
    EXPECT_EQ(At(o, 70, 67), kLight);  // bar of "-"
    EXPECT_EQ(At(o, 72, 45), kBackdrop);
}

TEST(TempixOverlay, PlusAndMinusChangeThePlayOrderAndTheRenderFollows) {
    auto fx = Ramp();
    Show(*fx, 5);
    // "-": the key at 0.5 plays first; the first key second.
    fx->OverlayMouse(Mouse::Down, 73.5 / 133, 65.5 / 104);
    EXPECT_EQ(Orders(*fx), (std::vector<int>{1, 2, 3}));  // nothing reaches the project before the release
    EXPECT_FALSE(fx->ParametersModified());
    EXPECT_TRUE(fx->OverlayMouse(Mouse::Up, 73.5 / 133, 65.5 / 104));
    EXPECT_TRUE(fx->ParametersModified());
    EXPECT_TRUE(fx->Instance()->IsChanged());
    EXPECT_EQ(Orders(*fx), (std::vector<int>{2, 1, 3}));  // written by the update the host ran
    EXPECT_FALSE(fx->OverlayMouse(Mouse::Up, 73.5 / 133, 65.5 / 104));  // one change, one release

    // The path now jumps to 5, back to 0 at once, and runs to 10: frame 5 shows source frame 4.
    Picture frame;
    fx->Render(5, frame);
    EXPECT_EQ(frame.Pixel(3, 3)[0], 40);
    // The buttons show the new order: "1", whose top stroke has a pixel where "2" had none.
    Picture o = Show(*fx, 5);
    EXPECT_EQ(At(o, 72, 45), kLight);

    // "+" on the first key of the path moves it back to second.
    fx->ClearParametersModified();
    EXPECT_TRUE(Click(*fx, 73, 30));
    EXPECT_EQ(Orders(*fx), (std::vector<int>{1, 2, 3}));
}

TEST(TempixOverlay, PressesThatChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int frame;
        std::vector<int> orders;
        double x, y;  // fractions of the overlay
        bool hideGraph;
    } cases[] = {
        {"left of the overlay", 5, {1, 2, 3}, -0.1, 30.5 / 104, false},
        {"right of it", 5, {1, 2, 3}, 1.5, 30.5 / 104, false},
        {"above it", 5, {1, 2, 3}, 73.5 / 133, -0.2, false},
        {"below it", 5, {1, 2, 3}, 73.5 / 133, 1.5, false},
        {"not a number", 5, {1, 2, 3}, nan, nan, false},
        {"the order's row", 5, {1, 2, 3}, 73.5 / 133, 50.5 / 104, false},
        {"beside the box", 5, {1, 2, 3}, 60.5 / 133, 30.5 / 104, false},
        {"graph hidden", 5, {1, 2, 3}, 73.5 / 133, 30.5 / 104, true},
        {"no key under the playhead", 3, {1, 2, 3}, 53.5 / 133, 30.5 / 104, false},
        {"+ of the last key", 10, {1, 2, 3}, 123.5 / 133, 30.5 / 104, false},
        {"- of a key off the path", 10, {1, 2, 0}, 123.5 / 133, 65.5 / 104, false},
    };
    for (const auto& c : cases) {
        auto fx = Ramp(11, {0.0, 0.5, 1.0}, c.orders);
        if (c.hideGraph) fx->SetValue("showGraph", Value::Flag(false));
        Show(*fx, c.frame);
        EXPECT_FALSE(fx->OverlayMouse(Mouse::Down, c.x, c.y)) << c.name;
        EXPECT_FALSE(fx->OverlayMouse(Mouse::Up, c.x, c.y)) << c.name;
        EXPECT_FALSE(fx->ParametersModified()) << c.name;
        EXPECT_EQ(Orders(*fx), c.orders) << c.name;
    }
}

TEST(TempixOverlay, TheEndsOfThePath) {
    // The last key: "+" greyed, "-" moves it before the key at 0.5.
    auto last = Ramp();
    Picture o = Show(*last, 10);
    EXPECT_EQ(At(o, 120, 33), kDisabled);
    EXPECT_EQ(At(o, 120, 67), kLight);
    EXPECT_TRUE(Click(*last, 123, 65));
    EXPECT_EQ(Orders(*last), (std::vector<int>{1, 3, 2}));

    // A key off the path: "-" greyed, "+" puts it on the end of the path.
    auto off = Ramp(11, {0.0, 0.5, 1.0}, {1, 2, 0});
    o = Show(*off, 10);
    EXPECT_EQ(At(o, 120, 67), kDisabled);
    EXPECT_TRUE(Click(*off, 123, 30));
    EXPECT_EQ(Orders(*off), (std::vector<int>{1, 2, 3}));
}

TEST(TempixOverlay, OrdersFromTenOnShowAsZero) {
    // Eleven keys a tenth apart on 21 frames; frame 18 is the key of order 10.
    std::vector<double> keys;
    std::vector<int> orders;
    for (int k = 0; k <= 10; k++) {
        keys.push_back(k / 10.0);
        orders.push_back(k + 1);
    }
    auto fx = Ramp(21, keys, orders);
    Picture o = Show(*fx, 18);
    // Buttons at x 107 .. 120; the order's glyph from (109, 44). A "0" has its
    // left stroke at column 1 of row 5, where ':' (the character after '9') has nothing.
    EXPECT_EQ(At(o, 110, 49), kLight);
}

TEST(TempixOverlay, TheSourcePictureIsFetchedOncePerFrameAndField) {
    auto fx = Ramp();
    fx->SetValue("showSource", Value::Flag(true));
    Picture frame;
    fx->Render(5, frame);
    fx->SetCurrentFrame(5);
    const int before = fx->AlternateFrameFetches();
    Picture overlay(40, 30);
    fx->DrawOverlay(overlay);
    fx->DrawOverlay(overlay);
    EXPECT_EQ(fx->AlternateFrameFetches(), before + 1);
    fx->SetCurrentFrame(6);
    fx->DrawOverlay(overlay);
    fx->DrawOverlay(overlay);
    EXPECT_EQ(fx->AlternateFrameFetches(), before + 2);
    fx->SetCurrentFrame(6, avxFieldOdd);
    fx->DrawOverlay(overlay);
    EXPECT_EQ(fx->AlternateFrameFetches(), before + 3);
}

TEST(TempixOverlay, TheSourceViewKeepsToVideoLevels) {
    // Black on the left, white on the right: the scaling overshoots at the edge between.
    auto clip = std::make_shared<avxhost::MemoryClip>(std::vector<Picture>(
        3, tempix_test::MakePicture(16, 12, [](int x, int) {
            return x < 8 ? tempix_test::Grey(0) : tempix_test::Grey(255);
        })));
    auto fx = Ramp(3);
    fx->AttachClip("input", clip);
    fx->SetValue("showSource", Value::Flag(true));
    fx->SetValue("showGraph", Value::Flag(false));
    Picture o = Show(*fx, 1, 64, 48);
    for (int y = 0; y < o.height; y++)
        for (int x = 0; x < o.width; x++)
            for (int c = 0; c < 3; c++) {
                ASSERT_GE(o.Pixel(x, y)[c], 16) << x << "," << y;
                ASSERT_LE(o.Pixel(x, y)[c], 235) << x << "," << y;
            }
    EXPECT_EQ(At(o, 5, 24), TempixColour(16, 16, 16, 255));
    EXPECT_EQ(At(o, 58, 24), TempixColour(235, 235, 235, 255));
}

TEST(TempixOverlay, TheTimeCodeOfTheSourceShown) {
    // Frame 5 shows source frame 5: 01:00:00:05 at 25 a second, first field.
    auto fx = Ramp();
    fx->SetValue("showGraph", Value::Flag(false));
    fx->SetValue("showTimeCode", Value::Flag(true));
    fx->SetValue("timeCode", Value::String("01:00:00:00"));
    Picture o = Show(*fx, 5, 200, 30);
    // "01:00:00:05.1", 13 characters, 143 pixels from x 40 over a box two pixels wider all round.
    EXPECT_EQ(At(o, 38, 0), kDimmed);
    EXPECT_EQ(At(o, 184, 18), kDimmed);
    EXPECT_EQ(At(o, 185, 0), kClear);
    EXPECT_EQ(At(o, 38, 19), kClear);
    EXPECT_EQ(At(o, 41, 7), kGreen);    // left stroke of the first "0"
    EXPECT_EQ(At(o, 173, 13), kGreen);  // foot of the last "1"

    // Past the end of a path that ends in black nothing is shown: "--:--:--.-", 110 pixels.
    auto black = Ramp(11, {0.0, 0.5, 1.0}, {1, 2, 0});
    black->SetValue("afterEnd", Value::List(0));
    black->SetValue("showGraph", Value::Flag(false));
    black->SetValue("showTimeCode", Value::Flag(true));
    o = Show(*black, 8, 200, 30);
    EXPECT_EQ(At(o, 151, 0), kDimmed);
    EXPECT_EQ(At(o, 152, 0), kClear);
    EXPECT_EQ(At(o, 42, 9), kGreen);  // the bar of the first "-"
}

TEST(TempixOverlay, OneEditorCropsAPixelMoreOnTheRight) {
    // On the last frame the playhead stands at the graph's right edge, width - 10.
    auto fx = Ramp();
    Picture o = Show(*fx, 10);
    EXPECT_EQ(At(o, 123, 103), kBlue);
    fx->SetHostDescription({"Studio Xpress\xAA DV", "", "", ""});
    auto cropped = Ramp();
    o = Show(*cropped, 10);
    fx->SetHostDescription({"avxhost", "1.0", "", ""});
    EXPECT_EQ(At(o, 122, 103), kBlue);
    EXPECT_EQ(At(o, 123, 103), kClear);
}

TEST(TempixOverlay, AClipOfOneUnitOrAGraphOneColumnWide) {
    // One frame: no span of positions, so all of it lies on the bottom row:
    // the position now (rows 100 and 101) and segment 1's marker, drawn above.
    auto one = Ramp(1, {0.0, 1.0}, {1, 2});
    Picture o = Show(*one, 0);
    EXPECT_EQ(At(o, 5, 100), kGreen);
    EXPECT_EQ(At(o, 5, 101), kGreen);
    EXPECT_EQ(At(o, 18, 93), kDark);

    // A graph one column wide (34 pixels less 23 and 10): the curve is its
    // first point, at (23, y(0)) = (23, 101).
    auto narrow = Ramp();
    o = Show(*narrow, 5, 34, 104);
    EXPECT_EQ(At(o, 23, 101), kYellow);
}

TEST(TempixOverlay, TinyAndOddOverlaysStayInsideTheirBuffer) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 7}, {33, 79}, {34, 80}, {60, 20}, {5, 300}, {300, 5}, {24, 104}};
    for (const auto& s : sizes) {
        auto fx = Ramp();
        fx->SetValue("showSource", Value::Flag(true));
        fx->SetValue("showTimeCode", Value::Flag(true));
        Show(*fx, 5, s[0], s[1]);
        EXPECT_TRUE(Contains(fx->Console(), "Overlay size: " + std::to_string(s[0]) + "x" + std::to_string(s[1]) + "\n"));
        // The corners: away from the buttons at any of these sizes.
        for (double f : {0.0, 0.999}) {
            fx->OverlayMouse(Mouse::Down, f, f);
            fx->OverlayMouse(Mouse::Up, f, f);
        }
        EXPECT_EQ(Orders(*fx), (std::vector<int>{1, 2, 3})) << s[0] << "x" << s[1];
    }
}

TEST(TempixOverlay, TheMotionViewShowsTheMaskAlone) {
    // Interlaced at half speed: the second field of a frame comes from a first
    // field, so the adaptive step runs and leaves its mask.
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(8, 16, 12));
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldOdd;
    fx->SetTimeline(t);
    fx->SetValue("speed", Value::Number(50));
    fx->SetValueAt("order", 1, Value::Number(2));
    Picture frame;
    fx->Render(3, frame);
    ASSERT_TRUE(tempix_test::InstanceOf(*fx)->MotionMask());

    // Parked on the first key, the graph offers its "+" (x 17 .. 30, rows 25 .. 41)...
    fx->SetCurrentFrame(0, avxFieldOdd);
    Picture o(133, 104);
    fx->DrawOverlay(o);
    EXPECT_EQ(At(o, 20, 33), kLight);
    // ...until the motion view replaces everything: opaque grey levels within video levels.
    fx->SetValue("showMotion", Value::Flag(true));
    o = Picture(133, 104);
    fx->DrawOverlay(o);
    for (int y = 0; y < o.height; y++)
        for (int x = 0; x < o.width; x++) {
            const uint8_t* p = o.Pixel(x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] >= 16 && p[0] <= 235 && p[3] == 255) << x << "," << y;
        }
    // The buttons are gone with the graph: a press where "+" was changes nothing.
    EXPECT_FALSE(fx->OverlayMouse(Mouse::Down, 20.5 / 133, 30.5 / 104));
    EXPECT_FALSE(fx->OverlayMouse(Mouse::Up, 20.5 / 133, 30.5 / 104));
    EXPECT_EQ(Orders(*fx), (std::vector<int>{1, 2}));
}

}  // namespace
