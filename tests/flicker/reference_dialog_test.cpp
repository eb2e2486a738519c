// Taking the reference: what is measured and stored, and the dialog that
// reports it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flicker_test_support.h"

namespace {

using avxhost::DialogStep;
using avxhost::Picture;
using avxhost::Value;
using flicker_test::ClipOf;
using flicker_test::Grey;
using flicker_test::MakePicture;
using flicker_test::MakeSteadon;
using flicker_test::Pixel;
using flicker_test::Record;

constexpr int kW = 40, kH = 20;

// Light zone (columns 3..6, rows 1..2) grey 200, dark zone (rows 16..17)
// grey 30, chroma zone (columns 32..35, rows 8..10) orange; `paint` may
// change single pixels.
Picture Scene(const std::function<bool(int, int, Pixel*)>& paint = nullptr) {
    return MakePicture(kW, kH, [&](int x, int y) {
        Pixel p = x >= 20 ? Pixel{200, 100, 50, 255} : y < 10 ? Grey(200) : Grey(30);
        if (paint) paint(x, y, &p);
        return p;
    });
}

std::string Stored(const avxhost::Effect& fx) {
    std::vector<uint8_t> data = fx.InstanceData();
    return std::string(data.begin(), data.end());
}

const avxhost::DialogControlState* Control(const avxhost::DialogReport& r, int id) {
    for (const auto& c : r.controls)
        if (c.id == id) return &c;
    return nullptr;
}

TEST(SteadonReferenceDialog, StoresTheZonesAndSaysSo) {
    auto fx = MakeSteadon();
    fx->AttachClip("input", ClipOf({Scene()}));
    avxhost::UIResult ui = fx->ShowUI({{DialogStep::Press, 1, 0}});
    EXPECT_TRUE(ui.ok);
    // Grey 200 is 3212, grey 30 is 482; orange has Cb -673 and Cr 868 only.
    EXPECT_EQ(Stored(*fx), std::string("Light=(3212,3212,3212) Dark=(482,482,482) ChromaPos=(0,868) ChromaNeg=(-673,0)") +
                               std::string(1, '\0'));

    ASSERT_EQ(ui.dialogs.size(), 1u);
    const avxhost::DialogReport& r = ui.dialogs[0];
    EXPECT_EQ(r.caption, "Steadon");
    EXPECT_EQ(r.font, "MS Sans Serif");
    EXPECT_EQ(r.pointSize, 8);
    EXPECT_EQ(r.width, 205 * 3 / 2);
    EXPECT_EQ(r.height, 63 * 13 / 8);
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.cancelled);
    struct Expected {
        int id, kind;
        const char* text;
        int x, y, w, h;
    } controls[] = {
        {-1, avxControlTextCentred, "Reference values have been set.", 7, 7, 191, 10},
        {1006, avxControlTextCentred, "", 7, 21, 191, 19},
        {1, avxControlDefaultButton, "OK", 148, 42, 50, 14},
    };
    ASSERT_EQ(r.controls.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        const auto& c = r.controls[i];
        const auto& e = controls[i];
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.kind, e.kind) << i;
        EXPECT_EQ(c.text, e.text) << i;
        EXPECT_EQ(c.rect.left, e.x * 3 / 2) << i;
        EXPECT_EQ(c.rect.top, e.y * 13 / 8) << i;
        EXPECT_EQ(c.rect.right - c.rect.left, e.w * 3 / 2) << i;
        EXPECT_EQ(c.rect.bottom - c.rect.top, e.h * 13 / 8) << i;
    }
}

TEST(SteadonReferenceDialog, ZonesOutsideThePictureMeasureNothing) {
    // Every zone beyond an edge (one with its corners swapped): all levels
    // are 0, with nothing read outside the picture and nothing divided by 0.
    auto fx = MakeSteadon();
    fx->SetValue("lightZone", Value::Rect(0.9, 0.7, 0.6, 0.9));
    fx->SetValue("darkZone", Value::Rect(-0.6, 0.2, -0.9, -0.2));
    fx->SetValue("chromaZone", Value::Rect(-0.2, -3.0, 0.2, -2.0));
    fx->SetValue("doDark", Value::Flag(true));
    fx->SetValue("doChroma", Value::Flag(true));
    fx->AttachClip("input", ClipOf({Scene()}));
    avxhost::UIResult ui = fx->ShowUI({{DialogStep::Press, 1, 0}});
    EXPECT_TRUE(ui.ok);
    EXPECT_EQ(Stored(*fx), std::string("Light=(0,0,0) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)") +
                               std::string(1, '\0'));
    ASSERT_EQ(ui.dialogs.size(), 1u);
    ASSERT_NE(Control(ui.dialogs[0], 1006), nullptr);
    EXPECT_EQ(Control(ui.dialogs[0], 1006)->text, "");
}

TEST(SteadonReferenceDialog, EscapeStillKeepsTheReference) {
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(1,1,1) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    fx->AttachClip("input", ClipOf({Scene()}));
    avxhost::UIResult ui = fx->ShowUI({});
    EXPECT_TRUE(ui.ok);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_TRUE(ui.dialogs[0].cancelled);
    EXPECT_EQ(Stored(*fx).substr(0, 22), "Light=(3212,3212,3212)");
}

TEST(SteadonReferenceDialog, ClippingTextNamesTheZone) {
    // Two of the light zone's eight pixels (25 %) have green at 0; one chroma
    // pixel has blue at 255.
    auto lightClipped = [](int x, int y, Pixel* p) {
        if (x >= 3 && x < 5 && y == 1) p->g = 0;
        return true;
    };
    auto bothClipped = [](int x, int y, Pixel* p) {
        if (x >= 3 && x < 5 && y == 1) p->g = 0;
        if (x == 33 && y == 9) p->b = 255;
        return true;
    };
    const std::string tail = "\nTry Composite mode to prevent additional hue shifts.";
    struct Case {
        const char* what;
        std::function<bool(int, int, Pixel*)> paint;
        bool doLight, doDark, doChroma;
        std::string text;
    } cases[] = {
        {"nothing clipped", nullptr, true, true, true, ""},
        {"light zone in use", lightClipped, true, false, false, "Clipping error in green channel in Light zone." + tail},
        {"light zone not in use", lightClipped, false, false, false, ""},
        // A clipped zone that is switched off is no one's concern: the dark
        // zone is clean and must not be blamed, the chroma zone's own
        // clipping must not be hidden.
        {"light off, dark on", lightClipped, false, true, false, ""},
        {"light off, chroma on", bothClipped, false, false, true, "Clipping error in blue channel in Chroma zone." + tail},
        {"light on, chroma on", bothClipped, true, false, true, "Clipping error in green channel in Light zone." + tail},
    };
    for (const Case& c : cases) {
        auto fx = MakeSteadon();
        fx->SetValue("doLight", Value::Flag(c.doLight));
        fx->SetValue("doDark", Value::Flag(c.doDark));
        fx->SetValue("doChroma", Value::Flag(c.doChroma));
        fx->AttachClip("input", ClipOf({Scene(c.paint)}));
        avxhost::UIResult ui = fx->ShowUI({{DialogStep::Press, 1, 0}});
        ASSERT_EQ(ui.dialogs.size(), 1u) << c.what;
        const auto* text = Control(ui.dialogs[0], 1006);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text) << c.what;
        // The averages are stored all the same: green (6 x 3212 + 2 x 0) / 8 = 2409.
        if (c.paint) {
            EXPECT_EQ(Stored(*fx).substr(0, 22), "Light=(3212,2409,3212)") << c.what;
        }
    }
}

}  // namespace
