// The Windows deliverables carry their dialogs as resources: each library
// holds its dialog as an extended dialog template, and the dialog the effect
// shows is laid out from it exactly as the effect's template says (ids,
// texts, kinds, rectangles in dialog units, font, caption, size).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_player.h"
#include "effect.h"

namespace {

using avxhost::DialogStep;

// One control as the effect's template lays it out, in dialog units.
struct Control {
    int id;
    const char* windowClass;
    int type;  // the low style bits: button, static or combo box type
    const char* text;
    int x, y, width, height;
};

struct Layout {
    const char* library;
    int resource;
    const char* caption;
    const char* font;
    int pointSize;
    int width, height;
    std::vector<Control> controls;
};

const Layout kPhaseDialog = {
    PLUGIN_DIR "/Tempix.avx", 101, "Tempix: 3:2 Phase", "MS Sans Serif", 8, 151, 169,
    {
        {-1, "Button", BS_GROUPBOX, "Input Phase", 7, 7, 137, 66},
        {1005, "ComboBox", CBS_DROPDOWNLIST, nullptr, 24, 18, 104, 30},
        {1002, "Button", BS_PUSHBUTTON, "Detect", 24, 35, 104, 14},
        {1003, "Button", BS_PUSHBUTTON, "Manual: Third Field", 24, 53, 104, 14},
        {-1, "Button", BS_GROUPBOX, "Output Phase", 7, 76, 137, 67},
        {1006, "ComboBox", CBS_DROPDOWNLIST, nullptr, 24, 88, 104, 30},
        {1004, "Button", BS_PUSHBUTTON, "Detect from Track Below", 24, 105, 104, 14},
        {1007, "Button", BS_PUSHBUTTON, "Manual: Third Field", 24, 123, 104, 14},
        {2, "Button", BS_PUSHBUTTON, "Cancel", 63, 148, 39, 14},
        {1, "Button", BS_DEFPUSHBUTTON, "OK", 105, 148, 39, 14},
    },
};

const Layout kReferenceDialog = {
    PLUGIN_DIR "/Steadon.avx", 101, "Steadon", "MS Sans Serif", 8, 205, 63,
    {
        {-1, "Static", SS_CENTER, "Reference values have been set.", 7, 7, 191, 10},
        {1006, "Static", SS_CENTER, nullptr, 7, 21, 191, 19},  // the clipping text, set by the effect
        {1, "Button", BS_DEFPUSHBUTTON, "OK", 148, 42, 50, 14},
    },
};

std::string WideText(const uint8_t*& p) {
    std::string s;
    const uint16_t* w = reinterpret_cast<const uint16_t*>(p);
    for (; *w != 0; w++) s += static_cast<char>(*w);
    p = reinterpret_cast<const uint8_t*>(w + 1);
    return s;
}

// The resource as stored: an extended dialog template with the layout's
// size, caption and number of controls.
TEST(WindowsDialogResources, EachLibraryCarriesItsDialog) {
    for (const Layout* layout : {&kPhaseDialog, &kReferenceDialog}) {
        SCOPED_TRACE(layout->library);
        HMODULE library = LoadLibraryA(layout->library);
        ASSERT_NE(library, nullptr);
        HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(layout->resource), RT_DIALOG);
        ASSERT_NE(found, nullptr) << "no dialog resource " << layout->resource;
        const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(library, found)));
        ASSERT_NE(p, nullptr);
        ASSERT_GE(SizeofResource(library, found), 26u);
        auto word = [&](int at) { return static_cast<int>(p[at] | p[at + 1] << 8); };
        EXPECT_EQ(word(0), 1);        // version
        EXPECT_EQ(word(2), 0xffff);   // the extended template's signature
        EXPECT_EQ(word(16), static_cast<int>(layout->controls.size()));
        EXPECT_EQ(word(22), layout->width);
        EXPECT_EQ(word(24), layout->height);
        const uint8_t* text = p + 26;
        EXPECT_EQ(WideText(text), "");  // no menu
        EXPECT_EQ(WideText(text), "");  // the standard dialog class
        EXPECT_EQ(WideText(text), layout->caption);
        FreeLibrary(library);
    }
}

// The dialog manager converts a control's position and its size each from
// dialog units (rounding each), not its far edges.
RECT InPixels(HWND dialog, int x, int y, int width, int height) {
    RECT r = {x, y, width, height};
    MapDialogRect(dialog, &r);
    return {r.left, r.top, r.left + r.right, r.top + r.bottom};
}

std::string ClassOf(HWND w) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

// The shown dialog against the layout, checked while it is up.
void ExpectLaidOut(HWND dialog, const Layout& layout) {
    char text[256] = "";
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_EQ(std::string(text), layout.caption);

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA face = {};
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(GetObjectA(font, sizeof face, &face), static_cast<int>(sizeof face));
    EXPECT_EQ(std::string(face.lfFaceName), layout.font);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(face.lfHeight, -MulDiv(layout.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);

    RECT client, size = InPixels(dialog, 0, 0, layout.width, layout.height);
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // The controls in the template's order.
    size_t n = 0;
    for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT), n++) {
        ASSERT_LT(n, layout.controls.size()) << "more controls than the template has";
        const Control& c = layout.controls[n];
        SCOPED_TRACE(c.text ? c.text : c.windowClass);
        // An extended template keeps 32-bit ids: -1 stays -1 (laid out in
        // memory, as a 16-bit id, it would read 65535).
        EXPECT_EQ(GetDlgCtrlID(w), c.id);
        EXPECT_EQ(lstrcmpiA(ClassOf(w).c_str(), c.windowClass), 0) << ClassOf(w);
        EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & 0x0f, c.type);
        if (c.text != nullptr) {
            GetWindowTextA(w, text, sizeof text);
            EXPECT_EQ(std::string(text), c.text);
        }
        RECT r;
        GetWindowRect(w, &r);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
        const RECT expected = InPixels(dialog, c.x, c.y, c.width, c.height);
        EXPECT_EQ(r.left, expected.left);
        EXPECT_EQ(r.top, expected.top);
        EXPECT_EQ(r.right, expected.right);
        // A drop-down list is as tall as its closed box; the effect sizes its list.
        if (lstrcmpiA(c.windowClass, "ComboBox") != 0) {
            EXPECT_EQ(r.bottom, expected.bottom);
        }
    }
    EXPECT_EQ(n, layout.controls.size());
}

// Shows the effect's dialog, checks it at the first step and lets the script finish.
void ShowAndCheck(avxhost::Effect& fx, const Layout& layout) {
    bool checked = false;
    avxhost::SetDialogStepObserver([&](void* window, size_t step) {
        if (step != 0) return;
        checked = true;
        ExpectLaidOut(static_cast<HWND>(window), layout);
    });
    avxhost::UIResult ui = fx.ShowUI({{DialogStep::Press, 1, 0}});
    avxhost::SetDialogStepObserver(nullptr);
    EXPECT_TRUE(checked) << "no dialog was shown";
    EXPECT_TRUE(ui.ok);
}

avxhost::Picture Grey(int width, int height, uint8_t level) {
    avxhost::Picture p(width, height);
    for (size_t i = 0; i < p.pixels.size(); i++) p.pixels[i] = (i % 4 == 3) ? 255 : level;
    return p;
}

std::shared_ptr<avxhost::MemoryClip> Clip(int frames) {
    std::vector<avxhost::Picture> pictures;
    for (int n = 0; n < frames; n++) pictures.push_back(Grey(64, 48, static_cast<uint8_t>(40 + n)));
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures));
}

TEST(WindowsDialogResources, PhaseDialogIsShownAsItsTemplateSays) {
    avxhost::Effect fx(avxhost::Plugin::Load(kPhaseDialog.library));
    fx.AttachClip("input", Clip(5));
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    fx.SetTimeline(t);
    ShowAndCheck(fx, kPhaseDialog);
}

TEST(WindowsDialogResources, ReferenceDialogIsShownAsItsTemplateSays) {
    avxhost::Effect fx(avxhost::Plugin::Load(kReferenceDialog.library), 1);  // Steadon, beside Quiverel
    fx.AttachClip("input", Clip(1));
    ShowAndCheck(fx, kReferenceDialog);
}

}  // namespace
