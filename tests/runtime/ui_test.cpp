// The effect's dialog run by a scripted user, and the overlay's mouse events.
#include "probe_fixture.h"

using avxhost::DialogStep;
using avxhost::Mouse;
using avxhost::Picture;
using avxhost::Value;

namespace {

// The item is unused for a press and left at 0.
DialogStep Press(int id) { return {DialogStep::Press, id, 0}; }
DialogStep Select(int id, int item) { return {DialogStep::Select, id, item}; }

// Linear search by id; a missing control throws std::runtime_error rather than avxhost::Error, so
// it cannot be mistaken for an error a test expects.
const avxhost::DialogControlState& Control(const avxhost::DialogReport& r, int id) {
    for (const auto& c : r.controls)
        if (c.id == id) return c;
    throw std::runtime_error("no control " + std::to_string(id));
}

// Building the string from the byte range keeps embedded zeros, which the checks below rely on.
std::string Data(const avxhost::Effect& e) {
    auto d = e.InstanceData();
    return std::string(d.begin(), d.end());
}

}  // namespace

TEST(Dialog, OkSavesWhatTheScriptedUserChose) {
    auto e = probe::MakeProbe();
    // Next moves the list on, Select then picks item 2 directly, and OK ends the dialog with
    // result 1.
    auto result = e->ShowUI({Press(101), Select(100, 2), Press(avxIdOK)});
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.dialogs.size(), 1u);
    const auto& d = result.dialogs[0];
    EXPECT_EQ(d.caption, "Probe: Colour");
    EXPECT_EQ(d.result, 1);
    EXPECT_FALSE(d.cancelled);
    EXPECT_EQ(d.log, (std::vector<std::string>{"press 101 \"Next\"", "select 100 item 2 \"Blue\"",
                                               "press 1 \"OK\""}));
    const auto& list = Control(d, 100);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Red", "Green", "Blue"}));
    EXPECT_EQ(list.selection, 2);
    // The label follows the list selection, so it reads the colour last chosen.
    EXPECT_EQ(Control(d, 102).text, "Selected: Blue");
    // (14, 18, 100, 14) dialog units at 3/2 and 13/8 pixels a unit: 21, 29, 150 wide,
    // 22 high; the effect then grows it by 13 pixels a line for 3 items and one more.
    EXPECT_EQ(list.rect.left, 21);
    EXPECT_EQ(list.rect.top, 29);
    EXPECT_EQ(list.rect.right, 21 + 150);
    EXPECT_EQ(list.rect.bottom, 29 + 22 + 13 * 4);
    // The probe stores its setting as a C string with its terminating zero: 8 characters plus one,
    // 9 bytes.
    EXPECT_EQ(Data(*e), std::string("colour=2") + '\0');
    EXPECT_EQ(probe::Lines(*e, "saved"), (std::vector<std::string>{"saved colour=2\n"}));
}

TEST(Dialog, RunningOutOfScriptCancelsAndKeepsTheSavedState) {
    auto e = probe::MakeProbe();
    // The first dialog saves colour=1, the state the cancelled dialog below must leave alone.
    e->ShowUI({Select(100, 1), Press(avxIdOK)});
    // The script ends without OK, which the host treats as the user closing the dialog.
    auto result = e->ShowUI({Press(101), Press(101)});
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_TRUE(result.dialogs[0].cancelled);
    EXPECT_EQ(result.dialogs[0].result, 0);
    // From 1, Next gives 2 and a second Next wraps round to 0.
    EXPECT_EQ(Control(result.dialogs[0], 100).selection, 0);  // 1, then Next twice
    EXPECT_EQ(Data(*e), std::string("colour=1") + '\0');

    // An empty script is a user who closes the dialog at once.
    EXPECT_FALSE(e->ShowUI({}).ok);
}

TEST(Dialog, ScriptStepsTheDialogCannotTakeAreErrors) {
    struct Case {
        std::vector<DialogStep> script;
        std::string expect;
    } cases[] = {
        {{Press(999)}, "has no button 999"},
        {{Press(100)}, "has no button 100"},
        {{Select(101, 0)}, "has no list 101"},
        {{Select(100, 5)}, "list 100 of the dialog \"Probe: Colour\" has no item 5 (it has 3)"},
        {{Press(avxIdOK), Press(101)}, "the dialog ended before the script did (1 step(s) left)"},
    };
    for (const auto& c : cases) {
        // A fresh effect per case, so an error in one case leaves no dialog state behind for the
        // next.
        auto e = probe::MakeProbe();
        try {
            e->ShowUI(c.script);
            ADD_FAILURE() << "no error, expected " << c.expect;
        } catch (const avxhost::Error& err) {
            EXPECT_NE(std::string(err.what()).find(c.expect), std::string::npos) << err.what();
        }
    }
}

TEST(Overlay, DrawsIntoTheBufferAndTakesMouseEvents) {
    auto e = probe::MakeProbe();
    EXPECT_THROW(e->OverlayMouse(Mouse::Down, 0.1, 0.1), avxhost::Error);  // nothing drawn yet

    e->SetCurrentFrame(3);
    Picture buffer(8, 4);
    // The overlay is drawn for the current frame, 3, which its console line reports.
    e->DrawOverlay(buffer);
    // Tint 0.25, 0.5, 0.75 as bytes truncated: red 63, green 127, blue 191.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) {
            const uint8_t* p = buffer.Pixel(x, y);
            // The bytes run blue, green, red, alpha; 0.75 of 255 is 191.25, cut to 191.
            ASSERT_EQ(p[0], 191);
            ASSERT_EQ(p[1], 127);
            ASSERT_EQ(p[2], 63);
            ASSERT_EQ(p[3], 255);
        }
    EXPECT_EQ(probe::Lines(*e, "overlay"), (std::vector<std::string>{"overlay 8x4 frame=3\n"}));

    // The press is taken, returning true, but parameters change only on release.
    EXPECT_TRUE(e->OverlayMouse(Mouse::Down, 0.25, 0.5, avxMouseLeft | avxMouseShift));
    // The handlers convert fractions with the buffer they were shown.
    EXPECT_EQ(probe::Lines(*e, "down"), (std::vector<std::string>{"down 0.25,0.50 flags=257 buffer=8x4\n"}));
    EXPECT_FALSE(e->ParametersModified());
    EXPECT_EQ(e->GetValueAt("secret", 0), Value::Number(0));
    // The release after that press is what changes parameters.
    EXPECT_TRUE(e->OverlayMouse(Mouse::Up, 0.25, 0.5));
    EXPECT_TRUE(e->ParametersModified());
    EXPECT_TRUE(e->Instance()->IsChanged());
    // The release that changed parameters ran the update callback, which wrote the change.
    EXPECT_EQ(e->GetValueAt("secret", 0), Value::Number(1));
    EXPECT_EQ(e->GetValueAt("secret", 1), Value::Number(1));
    // A second release with no press before it is not taken.
    EXPECT_FALSE(e->OverlayMouse(Mouse::Up, 0.25, 0.5));  // one change, one release

    e->ClearParametersModified();
    // Presses at 0.75 across are not taken, so nothing changes.
    EXPECT_FALSE(e->OverlayMouse(Mouse::Down, 0.75, 0.5));
    EXPECT_FALSE(e->OverlayMouse(Mouse::Move, 0.75, 0.5));
    EXPECT_FALSE(e->OverlayMouse(Mouse::Up, 0.75, 0.5));
    EXPECT_FALSE(e->ParametersModified());
}
