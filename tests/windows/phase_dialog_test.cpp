// The Tempix 3:2 phase dialog as a Windows user sees it: the deliverable shows
// it through the Windows dialog manager (here under Wine on a virtual
// display), "Detect" and "OK" are pressed through window messages, the
// phases it stores are checked and a screenshot of the dialog is saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dialog_player.h"
#include "effect.h"
#include "png.h"

namespace {

using avxhost::DialogStep;
using avxhost::Picture;

// Grey levels 34 apart: more than the detector's threshold (32) in every channel.
Picture Flat(int level) {
    Picture p(64, 48);
    for (size_t i = 0; i < p.pixels.size(); i++) p.pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(level);
    return p;
}

// Film frames A, B, C, ... (levels 0, 34, 68, ...) in 3:2 pulldown, top field
// first: (A,A) (B,B) (B,C) (C,D) (D,D), then again from E.
std::shared_ptr<avxhost::MemoryClip> Pulldown() {
    const char top[] = "ABBCDEFFGH", bottom[] = "ABCDDEFGHH";
    std::vector<Picture> frames;
    for (int n = 0; n < 10; n++) {
        Picture f = Flat(34 * (top[n] - 'A'));
        const Picture b = Flat(34 * (bottom[n] - 'A'));
        for (int y = 1; y < f.height; y += 2)
            std::copy(b.Row(y), b.Row(y) + f.RowBytes(), f.Row(y));
        frames.push_back(std::move(f));
    }
    return std::make_shared<avxhost::MemoryClip>(std::move(frames));
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The dialog as drawn on the screen, frame and caption included.
Screenshot Capture(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT r;
    GetWindowRect(dialog, &r);
    Screenshot shot;
    shot.width = r.right - r.left;
    shot.height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;  // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // What the display shows there: the dialog is in front, and the window
    // manager of the virtual display draws nothing over it.
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < shot.width * shot.height; i++) {
        shot.rgb.push_back(p[4 * i + 2]);
        shot.rgb.push_back(p[4 * i + 1]);
        shot.rgb.push_back(p[4 * i]);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

int Selection(HWND dialog, int id) {
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}

TEST(WindowsPhaseDialog, DetectFindsThePulldownPhaseAndOkStoresIt) {
    avxhost::Effect fx(avxhost::Plugin::Load(TEMPIX_PLUGIN_PATH));
    fx.AttachClip("input", Pulldown());
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldOdd;
    fx.SetTimeline(t);
    // At frame 2 only the first test matches (its top field repeats frame
    // 1's): phase 2 x 2 mod 5 = 4, stored as 5, the list's item "A".
    fx.SetCurrentFrame(2);

    HWND shown = nullptr;
    std::string caption;
    int afterDetect = -2, beforeDetect = -2;
    Screenshot shot;
    avxhost::SetDialogStepObserver([&](void* window, size_t step) {
        HWND dialog = static_cast<HWND>(window);
        shown = dialog;
        if (step == 0) {
            char text[128] = "";
            GetWindowTextA(dialog, text, sizeof text);
            caption = text;
            beforeDetect = Selection(dialog, 1005);
        } else if (step == 1) {
            afterDetect = Selection(dialog, 1005);
            shot = Capture(dialog);
        }
    });
    avxhost::UIResult ui = fx.ShowUI({{DialogStep::Press, 1002, 0}, {DialogStep::Press, 1, 0}});
    avxhost::SetDialogStepObserver(nullptr);

    ASSERT_NE(shown, nullptr) << "no dialog was shown";
    EXPECT_FALSE(IsWindow(shown)) << "the dialog is gone once OK is pressed";
    EXPECT_EQ(caption, "Tempix: 3:2 Phase");
    EXPECT_EQ(beforeDetect, 0) << "no phase stored yet: Unknown";
    EXPECT_EQ(afterDetect, 5);
    EXPECT_TRUE(ui.ok);
    EXPECT_EQ(fx.InstanceData(), (std::vector<uint8_t>{'5', ',', '0', 0}));

    ASSERT_EQ(ui.dialogs.size(), 1u);
    const avxhost::DialogReport& report = ui.dialogs[0];
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.log, (std::vector<std::string>{"press 1002 \"Detect\"", "press 1 \"OK\""}));
    bool sawList = false;
    for (const auto& c : report.controls)
        if (c.id == 1005) {
            sawList = true;
            EXPECT_EQ(c.items.size(), 6u);
            EXPECT_EQ(c.selection, 5);
            EXPECT_EQ(c.text, "A");
        }
    EXPECT_TRUE(sawList);

    // The screenshot shows a drawn dialog, not an empty rectangle.
    ASSERT_GT(shot.width, 100);
    ASSERT_GT(shot.height, 100);
    EXPECT_TRUE(wintest::WritePng(DIALOG_PNG, shot.width, shot.height, shot.rgb));
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
        colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    EXPECT_GE(colours.size(), 3u);
}

TEST(WindowsPhaseDialog, CancelAfterDetectKeepsTheStoredPhases) {
    avxhost::Effect fx(avxhost::Plugin::Load(TEMPIX_PLUGIN_PATH));
    fx.AttachClip("input", Pulldown());
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    fx.SetTimeline(t);
    fx.SetCurrentFrame(2);
    fx.SetInstanceData({'2', ',', '3', 0});
    avxhost::UIResult ui = fx.ShowUI({{DialogStep::Press, 1002, 0}, {DialogStep::Press, 2, 0}});
    EXPECT_FALSE(ui.ok);
    EXPECT_EQ(fx.InstanceData(), (std::vector<uint8_t>{'2', ',', '3', 0}));
}

}  // namespace
