// A small modal dialog layer. An effect describes its dialog as data (a
// template of controls laid out in dialog units) and reacts to the layer's
// messages in a dialog procedure. The host decides how the dialog is shown;
// the reference host runs it headless from a script of presses and selections.
#pragma once

#include <cstdint>

#include "avx_types.h"

struct avxWindowData;                  // the host's record behind a dialog or control
typedef avxWindowData* avxWindow;

enum avxDialogControlKind : int32_t {
    avxControlGroupBox = 0,
    avxControlButton = 1,
    avxControlDefaultButton = 2,
    avxControlDropList = 3,   // a drop-down list the user picks one item of
    avxControlText = 4,       // a line of text, left aligned
    avxControlTextCentred = 5,
};

// Style bits of a control.
enum avxDialogStyle : uint32_t {
    avxStyleSorted = 1u << 0,  // a list keeps its items in alphabetical order
};

// One control, laid out in dialog units (x, y, width, height).
struct avxDialogControl {
    int32_t id;  // -1 for controls the procedure never addresses
    avxDialogControlKind kind;
    const char* text;
    int16_t x, y, width, height;
    uint32_t style;
};

struct avxDialogTemplate {
    const char* caption;
    const char* font;
    int32_t pointSize;
    int16_t width, height;  // dialog units
    const avxDialogControl* controls;
    int32_t controlCount;
    // The plug-in's own dialog resource of this layout, where the platform
    // keeps dialogs as resources (Windows); 0 for none. Hosts without them
    // lay the dialog out from the fields above.
    int32_t resource = 0;
};

// Messages to the dialog procedure.
enum avxDialogMessage : int32_t {
    avxDialogInit = 1,     // lparam: the value given to avxDialogRunModal
    avxDialogCommand = 2,  // wparam: control id | notification << 16; lparam: the control
};

// Notifications carried in a command's high 16 bits.
enum avxDialogNotification : int32_t {
    avxNotifyClicked = 0,
    avxNotifySelectionChanged = 1,
};

// Messages to a list control (avxDialogSendMessage).
enum avxListMessage : int32_t {
    avxListAddString = 0x100,     // lparam: const char*; returns the new item's index
    avxListResetContent = 0x101,
    avxListSetSelection = 0x102,  // wparam: index, -1 for none; returns the index or -1
    avxListGetSelection = 0x103,  // returns the index or -1
    avxListGetCount = 0x104,
    avxListGetItemHeight = 0x105, // pixels
};

// Well-known button ids.
enum : int32_t {
    avxIdOK = 1,
    avxIdCancel = 2,
};

enum avxCursor : int32_t {
    avxCursorArrow = 0,
    avxCursorWait = 1,
};

// A rectangle in pixels; right and bottom exclusive.
struct avxWindowRect {
    int32_t left, top, right, bottom;
};

typedef intptr_t (*avxDialogProc)(avxWindow dialog, int32_t message, intptr_t wparam,
                                  intptr_t lparam);

// Shows the dialog and returns the value given to avxDialogEnd, or -1 when it could not be shown.
AVX_DIALOG_API intptr_t avxDialogRunModal(void* parent, const avxDialogTemplate* dialog,
                                          avxDialogProc procedure, intptr_t param);
AVX_DIALOG_API avxWindow avxDialogGetItem(avxWindow dialog, int32_t id);
AVX_DIALOG_API intptr_t avxDialogSendMessage(avxWindow window, int32_t message, intptr_t wparam,
                                             intptr_t lparam);
AVX_DIALOG_API bool avxDialogSetText(avxWindow window, const char* text);
// Copies the window's text, zero-terminated and cut to fit; returns its length.
AVX_DIALOG_API int32_t avxDialogGetText(avxWindow window, char* text, int32_t size);
AVX_DIALOG_API bool avxDialogEnd(avxWindow dialog, intptr_t result);
AVX_DIALOG_API void avxDialogSetCursor(avxCursor cursor);
AVX_DIALOG_API bool avxDialogGetRect(avxWindow window, avxWindowRect* rect);
// Moves and sizes a window, in pixels relative to the dialog.
AVX_DIALOG_API bool avxDialogSetPos(avxWindow window, int32_t x, int32_t y, int32_t width,
                                    int32_t height);
