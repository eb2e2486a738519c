// The 3:2 phase dialog: the user picks the input and output phases by hand,
// or has them detected from the clip or the track below.
#include "dialog.h"
#include "tempix.h"

namespace {

// Control ids of the dialog's template; OK and Cancel use the library's own ids.
enum : int32_t {
    kIdDetect = 1002,
    kIdManualInput = 1003,
    kIdDetectBelow = 1004,
    kIdInputList = 1005,
    kIdOutputList = 1006,
    kIdManualOutput = 1007,
};

const avxDialogControl kControls[] = {
    {-1, avxControlGroupBox, "Input Phase", 7, 7, 137, 66, 0},
    {kIdInputList, avxControlDropList, "", 24, 18, 104, 30, 0},
    {kIdDetect, avxControlButton, "Detect", 24, 35, 104, 14, 0},
    {kIdManualInput, avxControlButton, "Manual: Third Field", 24, 53, 104, 14, 0},
    {-1, avxControlGroupBox, "Output Phase", 7, 76, 137, 67, 0},
    {kIdOutputList, avxControlDropList, "", 24, 88, 104, 30, 0},
    {kIdDetectBelow, avxControlButton, "Detect from Track Below", 24, 105, 104, 14, 0},
    {kIdManualOutput, avxControlButton, "Manual: Third Field", 24, 123, 104, 14, 0},
    {avxIdCancel, avxControlButton, "Cancel", 63, 148, 39, 14, 0},
    {avxIdOK, avxControlDefaultButton, "OK", 105, 148, 39, 14, 0},
};

// The Windows library carries this dialog as its resource 101.
const avxDialogTemplate kPhaseDialog = {
    "Tempix: 3:2 Phase", "MS Sans Serif", 8, 151, 169,
    kControls, static_cast<int32_t>(sizeof kControls / sizeof kControls[0]), 101,
};

// A list position is the stored phase: 0 unknown, 1 to 5 a phase. The null pointer ends the list
// for FillList.
const char* const kInputItems[] = {"Unknown - using Interlaced", "X", "D", "B", "C", "A", nullptr};
const char* const kOutputItems[] = {"Unknown - using X", "X", "D", "B", "C", "A", nullptr};

// The instance whose dialog is open; set only while the modal dialog runs.
Tempix* gDialogInstance = nullptr;

void FillList(avxWindow dialog, int32_t id, const char* const* items, int32_t selected) {
    avxWindow list = avxDialogGetItem(dialog, id);
    if (list == nullptr) return;
    avxDialogSendMessage(list, avxListResetContent, 0, 0);
    for (const char* const* item = items; *item != nullptr; item++)
        avxDialogSendMessage(list, avxListAddString, 0, reinterpret_cast<intptr_t>(*item));
    // Tall enough to drop down every item.
    const intptr_t count = avxDialogSendMessage(list, avxListGetCount, 0, 0);
    // The list's height grows by count + 1 items. Six items of height 13 add 91.
    const intptr_t itemHeight = avxDialogSendMessage(list, avxListGetItemHeight, 0, 0);
    avxWindowRect rect;
    if (count > 0 && itemHeight > 0 && avxDialogGetRect(list, &rect))
        avxDialogSetPos(list, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top + static_cast<int32_t>(itemHeight * (count + 1)));
    // Selects by stored phase, which relies on the item order above.
    avxDialogSendMessage(list, avxListSetSelection, selected, 0);
}

void Select(avxWindow dialog, int32_t id, int32_t item) {
    avxDialogSendMessage(avxDialogGetItem(dialog, id), avxListSetSelection, item, 0);
}

int32_t Selected(avxWindow dialog, int32_t id) {
    intptr_t item = avxDialogSendMessage(avxDialogGetItem(dialog, id), avxListGetSelection, 0, 0);
    // No selection (-1) or any out-of-range item reads as 0, unknown.
    return item >= 0 && item <= 5 ? static_cast<int32_t>(item) : 0;
}

// The procedure reaches its instance only through gDialogInstance. Without one it handles nothing
// and returns 0.
intptr_t PhaseDialogProc(avxWindow dialog, int32_t message, intptr_t wparam, intptr_t) {
    Tempix* tempix = gDialogInstance;
    if (tempix == nullptr) return 0;
    if (message == avxDialogInit) {
        FillList(dialog, kIdInputList, kInputItems, tempix->InputPhase());
        FillList(dialog, kIdOutputList, kOutputItems, tempix->OutputPhase());
        return 1;
    }
    if (message != avxDialogCommand) return 0;
    // The command word packs the control id in its low 16 bits and the notification in its high
    // 16; only clicks are acted on.
    const int32_t id = static_cast<int32_t>(wparam & 0xffff);
    const int32_t notification = static_cast<int32_t>((wparam >> 16) & 0xffff);
    if (notification != avxNotifyClicked) return 0;
    switch (id) {
        case kIdDetect:
            // Detection fetches and compares frames, so a wait cursor is shown until the list is
            // updated.
            avxDialogSetCursor(avxCursorWait);
            tempix->DetectInputPhase();
            // DetectInputPhase has already stored the phase in the instance. Cancel restores it in
            // ShowUIWindow.
            Select(dialog, kIdInputList, tempix->InputPhase());
            avxDialogSetCursor(avxCursorArrow);
            return 1;
        case kIdDetectBelow:
            avxDialogSetCursor(avxCursorWait);
            tempix->DetectOutputPhase();
            Select(dialog, kIdOutputList, tempix->OutputPhase());
            avxDialogSetCursor(avxCursorArrow);
            return 1;
        case kIdManualInput:
            // The current unit is taken as the third field of the repeat. Unit 7 selects list item
            // 3.
            Select(dialog, kIdInputList, tempix->CurrentUnit() % 5 + 1);
            return 1;
        case kIdManualOutput:
            Select(dialog, kIdOutputList, tempix->CurrentUnit() % 5 + 1);
            return 1;
        case avxIdOK:
            // Only OK writes the list choices to the instance; ShowUIWindow saves them when the
            // result is 1.
            tempix->SetPhases(Selected(dialog, kIdInputList), Selected(dialog, kIdOutputList));
            avxDialogEnd(dialog, 1);
            return 1;
        case avxIdCancel:
            avxDialogEnd(dialog, 0);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

bool Tempix::ShowUIWindow(const avxBounds*) {
    avxPlatformUIInfo info = {nullptr};
    GetPlatformUIInfo(&info);
    // The dialog shows the phases stored with the project, even before a render.
    LoadInstanceData();
    mProgressive = GetVideoType() == avxVideoProgressive;
    const int32_t input = mInputPhase, output = mOutputPhase;
    gDialogInstance = this;
    // Runs modally, so gDialogInstance is set only for the dialog's lifetime and cleared right
    // after.
    intptr_t result = avxDialogRunModal(info.parentWindow, &kPhaseDialog, PhaseDialogProc, 0);
    gDialogInstance = nullptr;
    if (result == 1) {
        SaveInstanceData();
    } else {
        // Any result but OK undoes what the Detect buttons wrote into the instance.
        mInputPhase = input;
        mOutputPhase = output;
    }
    // -1 means the dialog could not be shown: not a success.
    return result > 0;
}
