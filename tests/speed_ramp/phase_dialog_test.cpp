// The 3:2 phase dialog and the detector, on pictures made here and on
// material telecined by FFmpeg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tempix_test_support.h"

namespace {

using avxhost::DialogStep;
using avxhost::Picture;
using avxhost::Timeline;
using avxhost::Value;
using tempix_test::Contains;
using tempix_test::EncodedClip;
using tempix_test::InstanceOf;
using tempix_test::MakeTempix;

// Press sends a button's control id with item 0, and Select sends a control id with the list item
// to choose; ShowUI plays these steps in order.
DialogStep Press(int id) { return {DialogStep::Press, id, 0}; }
DialogStep Select(int id, int item) { return {DialogStep::Select, id, item}; }

// The dominance value passes straight through: the telecine tests use 0 for FFmpeg's top field
// first and 1 for bottom field first.
Timeline Interlaced(int dominance) {
    Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = dominance;
    return t;
}

// The trailing zero byte stays in the string, so expected values are written as "3,3" followed by
// '\0'.
std::string Stored(const avxhost::Effect& fx) {
    std::vector<uint8_t> data = fx.InstanceData();
    return std::string(data.begin(), data.end());
}

// Returns nullptr when no control has the id, and the tests dereference the result without
// checking, so the id must be in the report.
const avxhost::DialogControlState* Control(const avxhost::DialogReport& r, int id) {
    for (const auto& c : r.controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Film at 23.976 telecined to 29.97 by FFmpeg, as raw pictures; `skip`
// frames are dropped from the start to move the cadence.
std::vector<Picture> Telecined(const char* firstField, int frames, int skip) {
    // These must match the testsrc2 size in the command, because frameBytes is derived from them:
    // 96 * 64 * 4 = 24576 bytes per BGRA frame.
    const int w = 96, h = 64;
    // mkdtemp fills in the X's in place, so the template must be a writable array.
    char dir[] = "/tmp/tempix_telecine_XXXXXX";
    if (mkdtemp(dir) == nullptr) return {};
    const std::string file = std::string(dir) + "/frames.bgra";
    // Planar RGB through the telecine so that a repeated field is an exact copy.
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                "testsrc2=size=96x64:rate=24000/1001 -vf format=gbrp,telecine=first_field=" +
                                std::string(firstField) + ":pattern=23 -frames:v " +
                                std::to_string(frames + skip) + " -f rawvideo -pix_fmt bgra " + file;
    // The status is checked only after the file and directory are removed, so a failed run still
    // cleans up; its empty result then trips the callers' size assertion.
    int status = std::system(command.c_str());
    std::vector<Picture> pictures;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    rmdir(dir);
    if (status != 0) return {};
    const size_t frameBytes = static_cast<size_t>(w) * h * 4;
    // FFmpeg was asked for frames + skip pictures, and n starts at skip, so the first skip are
    // dropped: frames 12 and skip 3 copy pictures 3 to 14. The size test stops at the last whole
    // frame when the file is short.
    for (int n = skip; n < frames + skip && (n + 1) * frameBytes <= bytes.size(); n++) {
        Picture p(w, h);
        std::copy(bytes.begin() + n * frameBytes, bytes.begin() + (n + 1) * frameBytes, p.pixels.begin());
        pictures.push_back(std::move(p));
    }
    return pictures;
}

TEST(TempixPhaseDialog, LayoutAndCancel) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(5));
    // "4,2" stands for input phase 4 and output phase 2, and the lists show these as selections 4
    // and 2.
    fx->SetInstanceData({'4', ',', '2', 0});
    // With no steps the dialog ends cancelled, so ok is false.
    avxhost::UIResult ui = fx->ShowUI({});
    EXPECT_FALSE(ui.ok);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    const avxhost::DialogReport& r = ui.dialogs[0];
    EXPECT_EQ(r.caption, "Tempix: 3:2 Phase");
    EXPECT_TRUE(r.cancelled);
    // Expected units are scaled with integer division, x * 3 / 2 across and y * 13 / 8 down: 151 *
    // 3 / 2 = 226 and 169 * 13 / 8 = 274.
    EXPECT_EQ(r.width, 151 * 3 / 2);
    EXPECT_EQ(r.height, 169 * 13 / 8);
    ASSERT_EQ(r.controls.size(), 10u);

    struct Expected {
        int id;
        int kind;
        const char* text;
        int x, y, w, h;
    } controls[] = {
        {-1, avxControlGroupBox, "Input Phase", 7, 7, 137, 66},
        {1005, avxControlDropList, "", 24, 18, 104, 30},
        {1002, avxControlButton, "Detect", 24, 35, 104, 14},
        {1003, avxControlButton, "Manual: Third Field", 24, 53, 104, 14},
        {-1, avxControlGroupBox, "Output Phase", 7, 76, 137, 67},
        {1006, avxControlDropList, "", 24, 88, 104, 30},
        {1004, avxControlButton, "Detect from Track Below", 24, 105, 104, 14},
        {1007, avxControlButton, "Manual: Third Field", 24, 123, 104, 14},
        {2, avxControlButton, "Cancel", 63, 148, 39, 14},
        {1, avxControlDefaultButton, "OK", 105, 148, 39, 14},
    };
    // The size assertion above guarantees all ten reported controls exist.
    for (size_t i = 0; i < 10; i++) {
        const auto& c = r.controls[i];
        const auto& e = controls[i];
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.kind, e.kind) << i;
        EXPECT_EQ(c.text, e.text) << i;
        EXPECT_EQ(c.rect.left, e.x * 3 / 2) << i;
        EXPECT_EQ(c.rect.top, e.y * 13 / 8) << i;
        EXPECT_EQ(c.rect.right - c.rect.left, e.w * 3 / 2) << i;
        int height = e.h * 13 / 8;
        // For a drop list of height 30: 30 * 13 / 8 = 48, plus 13 * 7 = 91, gives 139.
        if (e.kind == avxControlDropList) height += 13 * 7;  // drops down all six items
        EXPECT_EQ(c.rect.bottom - c.rect.top, height) << i;
    }
    const auto* input = Control(r, 1005);
    const auto* output = Control(r, 1006);
    // Item 0 means unknown and items 1 to 5 name the phases, so a selection equals the stored
    // phase number.
    EXPECT_EQ(input->items, (std::vector<std::string>{"Unknown - using Interlaced", "X", "D", "B", "C", "A"}));
    EXPECT_EQ(output->items, (std::vector<std::string>{"Unknown - using X", "X", "D", "B", "C", "A"}));
    // The stored phases are shown.
    EXPECT_EQ(input->selection, 4);
    EXPECT_EQ(output->selection, 2);
}

TEST(TempixPhaseDialog, OkSavesTheChosenPhasesWithTheirZeroByte) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(5));
    // OK is control id 1. The instance reads the new input phase at once, with no render in
    // between.
    avxhost::UIResult ui = fx->ShowUI({Select(1005, 4), Select(1006, 1), Press(1)});
    EXPECT_TRUE(ui.ok);
    EXPECT_EQ(fx->InstanceData(), (std::vector<uint8_t>{'4', ',', '1', 0}));
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 4);
}

TEST(TempixPhaseDialog, ManualThirdFieldUsesTheCurrentField) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(5));
    fx->SetTimeline(Interlaced(0));
    fx->SetCurrentFrame(3, avxFieldEven);  // field unit 2 * 3 + 1 = 7: item 7 mod 5 + 1
    // Both manual buttons take the same current field, so input and output both become 3.
    avxhost::UIResult ui = fx->ShowUI({Press(1003), Press(1007), Press(1)});
    EXPECT_TRUE(ui.ok);
    EXPECT_EQ(Stored(*fx), std::string("3,3") + '\0');
}

TEST(TempixPhaseDialog, CancelAfterDetectKeepsTheSavedPhases) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(5));
    fx->SetInstanceData({'2', ',', '1', 0});
    // Detect changes only the dialog's selection. Without OK the script ends cancelled, and the
    // stored data and the instance's phases stay as loaded.
    avxhost::UIResult ui = fx->ShowUI({Press(1002)});
    EXPECT_FALSE(ui.ok);
    EXPECT_EQ(Stored(*fx), std::string("2,1") + '\0');
    EXPECT_EQ(InstanceOf(*fx)->InputPhase(), 2);
    EXPECT_EQ(InstanceOf(*fx)->OutputPhase(), 1);
}

TEST(TempixPhaseDetector, AStillPictureIsAmbiguous) {
    // Six identical frames make every field comparison match, so more than one candidate phase
    // fits and the input list falls back to item 0.
    std::vector<Picture> frames(6, tempix_test::MakePicture(64, 40, [](int x, int y) {
        return tempix_test::Pixel{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), 90, 255};
    }));
    auto fx = MakeTempix();
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(frames)));
    fx->SetTimeline(Interlaced(0));
    fx->SetCurrentFrame(2);
    avxhost::UIResult ui = fx->ShowUI({Press(1002), Press(1)});
    EXPECT_EQ(Control(ui.dialogs[0], 1005)->selection, 0);
    EXPECT_EQ(Stored(*fx), std::string("0,0") + '\0');
    // The detector's lines wait for the next render.
    EXPECT_TRUE(fx->Console().empty());
    // The detector's report is written into the console by the first render after the dialog.
    Picture out;
    fx->Render(2, out);
    const auto& console = fx->Console();
    // Each comparison writes two entries, its heading and then its result. Here the first match
    // sets phase 4, and a later match is reported as already set.
    ASSERT_GE(console.size(), 5u);
    EXPECT_EQ(console[0], "Dominant Field: Odd   Non-Dominant Field: Even\n");
    EXPECT_EQ(console[1], "Comparing detfield=4, frame 2, 1, Odd field: ");
    EXPECT_EQ(console[2], "phase = 4\n");
    EXPECT_EQ(console[3], "Comparing detfield=4, frame 2, 3, Odd field: ");
    EXPECT_EQ(console[4], "SUCCEEDED but phase already set\n");
}

TEST(TempixPhaseDetector, ReportsTheFirstDifferingPixel) {
    // A bright spot on frame rows 16 and 17 that moves one pixel a frame.
    std::vector<Picture> frames;
    for (int n = 0; n < 5; n++)
        frames.push_back(tempix_test::MakePicture(64, 40, [n](int x, int y) {
            uint8_t v = (x == 20 + n && (y == 16 || y == 17)) ? 200 : 10;
            return tempix_test::Pixel{v, v, v, 255};
        }));
    auto fx = MakeTempix();
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(frames)));
    // Dominance 1 makes the even field dominant, as the first console line shows.
    fx->SetTimeline(Interlaced(1));
    fx->SetCurrentFrame(2);
    fx->ShowUI({Press(1002), Press(2)});
    Picture out;
    fx->Render(2, out);
    const auto& console = fx->Console();
    // Comparison k has its heading at entry 2k + 1 and its result at 2k + 2. Entries 3, 4, 7 and 8
    // belong to comparisons these checks skip.
    ASSERT_GE(console.size(), 11u);
    EXPECT_EQ(console[0], "Dominant Field: Even   Non-Dominant Field: Odd\n");
    // Frame 1 has the spot at x 21, frame 2 at x 22: the first difference in
    // row order is x 21 on field row 8 (frame row 17 of the even field).
    EXPECT_EQ(console[1], "Comparing detfield=4, frame 2, 1, Even field: ");
    // The difference of 190 per channel is the spot's 200 minus the background's 10.
    EXPECT_EQ(console[2], "FAILED at (21,8) diff=(190,190,190)\n");
    EXPECT_EQ(console[5], "Comparing detfield=5, frame 2, 1, Odd field: ");
    EXPECT_EQ(console[6], "FAILED at (21,8) diff=(190,190,190)\n");
    EXPECT_EQ(console[9], "Comparing detfield=4, frame 3, 4, Even field: ");
    EXPECT_EQ(console[10], "FAILED at (23,8) diff=(190,190,190)\n");
}

TEST(TempixPhaseDetector, NoClipOrTooShortIsUnknown) {
    auto fx = MakeTempix();
    fx->AttachClip("input", EncodedClip(2));
    fx->SetInstanceData({'3', ',', '3', 0});
    // Two frames are too few to compare, and no "bottom" clip is attached. Both detections give
    // unknown, and OK replaces the stored "3,3".
    fx->ShowUI({Press(1002), Press(1004), Press(1)});  // two frames; no track below
    EXPECT_EQ(Stored(*fx), std::string("0,0") + '\0');
}

// Later field indices 2c .. 2c + 4 that the five tests compare, for the
// frame the user stands on; a test whose frames lie past the clip is left out.
std::vector<int> ComparedFields(int total, int current) {
    // Close to the end the frame before is used, and at frame 0 the frame after. With 12 frames
    // and current 11: 12 - 11 = 1 < 3, so c = 10 and c + 2 = 12 is not < 12, giving 20, 22, 21,
    // 23. At current 0: c = 1, giving 2, 4, 3, 5, 6.
    int c = total - current < 3 ? current - 1 : current;
    if (current == 0) c += 1;
    std::vector<int> fields = {2 * c, 2 * c + 2, 2 * c + 1, 2 * c + 3};
    if (c + 2 < total) fields.push_back(2 * c + 4);
    return fields;
}

TEST(TempixPhaseDetector, FindsThePhaseOfTelecinedMaterial) {
    // FFmpeg's pattern 23 lays film A B C D as A A B B B C C D D D: the field
    // repeated is every field index 4 mod 5 from the clip's start. Dropping k
    // frames moves that to (4 - 2k) mod 5.
    const int frames = 12;
    for (const char* first : {"top", "bottom"}) {
        for (int skip = 0; skip < 5; skip++) {
            std::vector<Picture> pictures = Telecined(first, frames, skip);
            ASSERT_EQ(pictures.size(), static_cast<size_t>(frames)) << "ffmpeg must be installed";
            auto clip = std::make_shared<avxhost::MemoryClip>(std::move(pictures));
            // Adding 5 and taking the remainder again keeps the result in 0 to 4 for negative
            // values: skip 3 gives (4 - 6) % 5 = -2, then (-2 + 5) % 5 = 3.
            const int repeat = ((4 - 2 * skip) % 5 + 5) % 5;
            for (int current : {0, 1, 4, 6, frames - 2, frames - 1}) {
                auto fx = MakeTempix();
                fx->AttachClip("input", clip);
                fx->SetTimeline(Interlaced(first[0] == 't' ? 0 : 1));
                fx->SetCurrentFrame(current);
                int matches = 0;
                for (int g : ComparedFields(frames, current)) matches += g % 5 == repeat;
                // Only a single matching field identifies the phase, shown as repeat + 1 because
                // item 0 is unknown. For example, current 4 with skip 0 compares 8, 10, 9, 11, 12,
                // and only 9 is 4 mod 5, so the expected item is 5.
                const int expected = matches == 1 ? repeat + 1 : 0;
                avxhost::UIResult ui = fx->ShowUI({Press(1002), Press(1)});
                EXPECT_EQ(Control(ui.dialogs[0], 1005)->selection, expected)
                    << first << " field first, " << skip << " dropped, at frame " << current;
                // The output phase stays 0 because only the input detection ran.
                EXPECT_EQ(Stored(*fx), std::to_string(expected) + ",0" + '\0');
            }
        }
    }
}

TEST(TempixPhaseDetector, DetectsTheTrackBelowIntoTheOutputPhase) {
    std::vector<Picture> pictures = Telecined("top", 10, 1);
    ASSERT_EQ(pictures.size(), 10u) << "ffmpeg must be installed";
    auto fx = MakeTempix();
    // The input clip is sized 96 x 64 to match the clip below. Button 1004 reads only the "bottom"
    // clip and writes the output list.
    fx->AttachClip("input", EncodedClip(10, 96, 64));
    fx->AttachClip("bottom", std::make_shared<avxhost::MemoryClip>(std::move(pictures)));
    fx->SetTimeline(Interlaced(0));
    fx->SetCurrentFrame(4);
    avxhost::UIResult ui = fx->ShowUI({Press(1004), Press(1)});
    EXPECT_TRUE(ui.ok);
    // One frame dropped: the repeat is at field index 2 mod 5.
    EXPECT_EQ(Control(ui.dialogs[0], 1006)->selection, 3);
    EXPECT_EQ(Stored(*fx), std::string("0,3") + '\0');
}

}  // namespace
