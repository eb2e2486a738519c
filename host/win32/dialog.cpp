// The dialog layer over the Windows dialog manager, linked into each plug-in
// that opens dialogs. A template that names a resource is shown from the
// plug-in's own resources (written from the same template when the plug-in is
// built); any other is laid out here as a Windows dialog template in memory.
// Either runs modally with the plug-in as its module; the Windows messages are
// handed to the effect's procedure in the layer's own terms, and list messages
// go to combo boxes.
#include <windows.h>

#include <cstring>
#include <vector>

#include "dialog.h"

namespace {

// The plug-in this layer is linked into: the dialog belongs to it.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

HWND Window(avxWindow w) { return reinterpret_cast<HWND>(w); }

// A dialog template in memory: 16-bit words, items on 32-bit boundaries.
class TemplateWriter {
public:
    void Word(uint16_t w) { mWords.push_back(w); }
    void Dword(uint32_t d) {
        Word(static_cast<uint16_t>(d & 0xffff));
        Word(static_cast<uint16_t>(d >> 16));
    }
    void Short(int16_t s) { Word(static_cast<uint16_t>(s)); }
    // Texts are UTF-16 in a template; the effects' texts are in the ANSI code page.
    void Text(const char* text) {
        if (text != nullptr && *text != 0) {
            const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
            std::vector<wchar_t> wide(n > 0 ? n : 1, L'\0');
            if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
            for (int i = 0; i + 1 < n; i++) Word(static_cast<uint16_t>(wide[i]));
        }
        Word(0);
    }
    void AlignToDword() {
        if (mWords.size() % 2 != 0) Word(0);
    }
    // A copy on a 32-bit boundary, as the dialog manager reads it.
    std::vector<DWORD> Finish() const {
        std::vector<DWORD> out((mWords.size() + 1) / 2, 0);
        std::memcpy(out.data(), mWords.data(), mWords.size() * sizeof(uint16_t));
        return out;
    }

private:
    std::vector<uint16_t> mWords;
};

// Predefined control classes by their atoms.
enum : uint16_t { kButtonClass = 0x0080, kStaticClass = 0x0082, kComboBoxClass = 0x0085 };

void WriteControl(TemplateWriter& t, const avxDialogControl& c) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    uint16_t atom = kButtonClass;
    switch (c.kind) {
        case avxControlGroupBox: style |= BS_GROUPBOX; break;
        case avxControlButton: style |= BS_PUSHBUTTON | WS_TABSTOP; break;
        case avxControlDefaultButton: style |= BS_DEFPUSHBUTTON | WS_TABSTOP; break;
        case avxControlDropList:
            atom = kComboBoxClass;
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
            if (c.style & avxStyleSorted) style |= CBS_SORT;
            break;
        case avxControlTextCentred: atom = kStaticClass; style |= SS_CENTER; break;
        default: atom = kStaticClass; style |= SS_LEFT; break;
    }
    t.AlignToDword();
    t.Dword(style);
    t.Dword(0);
    t.Short(c.x);
    t.Short(c.y);
    t.Short(c.width);
    t.Short(c.height);
    t.Word(static_cast<uint16_t>(c.id));  // -1 becomes 0xffff, the id of controls nobody addresses
    t.Word(0xffff);
    t.Word(atom);
    t.Text(c.text);
    t.Word(0);  // no creation data
}

std::vector<DWORD> BuildTemplate(const avxDialogTemplate& d) {
    TemplateWriter t;
    t.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    t.Word(static_cast<uint16_t>(d.controlCount));
    t.Short(0);
    t.Short(0);
    t.Short(d.width);
    t.Short(d.height);
    t.Word(0);  // no menu
    t.Word(0);  // the standard dialog class
    t.Text(d.caption);
    t.Word(static_cast<uint16_t>(d.pointSize));
    t.Text(d.font);
    for (int32_t i = 0; i < d.controlCount; i++) WriteControl(t, d.controls[i]);
    return t.Finish();
}

struct Running {
    avxDialogProc procedure;
    intptr_t param;
};

bool IsComboBox(HWND w) {
    char name[16] = "";
    return w != nullptr && GetClassNameA(w, name, sizeof name) > 0 && lstrcmpiA(name, "ComboBox") == 0;
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        Running* running = reinterpret_cast<Running*>(lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(running));
        return running->procedure(reinterpret_cast<avxWindow>(dialog), avxDialogInit, 0, running->param) != 0;
    }
    Running* running = reinterpret_cast<Running*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (running == nullptr || message != WM_COMMAND) return FALSE;
    const int32_t id = LOWORD(wparam);
    int32_t notification;
    if (HIWORD(wparam) == BN_CLICKED)  // also Enter, Escape and the close box
        notification = avxNotifyClicked;
    else if (HIWORD(wparam) == CBN_SELCHANGE && IsComboBox(reinterpret_cast<HWND>(lparam)))
        notification = avxNotifySelectionChanged;
    else
        return FALSE;
    return running->procedure(reinterpret_cast<avxWindow>(dialog), avxDialogCommand,
                              id | (notification << 16), lparam) != 0;
}

}  // namespace

intptr_t avxDialogRunModal(void* parent, const avxDialogTemplate* dialog, avxDialogProc procedure,
                           intptr_t param) {
    if (dialog == nullptr || procedure == nullptr || dialog->controlCount < 0 ||
        (dialog->controlCount > 0 && dialog->controls == nullptr))
        return -1;
    Running running = {procedure, param};
    HINSTANCE module = ThisModule();
    if (dialog->resource > 0 && dialog->resource <= 0xffff) {
        LPCSTR name = MAKEINTRESOURCEA(dialog->resource);
        if (FindResourceA(module, name, RT_DIALOG) != nullptr)
            return DialogBoxParamA(module, name, static_cast<HWND>(parent), DialogProcedure,
                                   reinterpret_cast<LPARAM>(&running));
    }
    // No resource (or a library built without it): the same dialog from the template.
    const std::vector<DWORD> memory = BuildTemplate(*dialog);
    return DialogBoxIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(memory.data()),
                                   static_cast<HWND>(parent), DialogProcedure,
                                   reinterpret_cast<LPARAM>(&running));
}

avxWindow avxDialogGetItem(avxWindow dialog, int32_t id) {
    return reinterpret_cast<avxWindow>(GetDlgItem(Window(dialog), id));
}

intptr_t avxDialogSendMessage(avxWindow window, int32_t message, intptr_t wparam, intptr_t lparam) {
    HWND w = Window(window);
    if (!IsComboBox(w)) return -1;
    switch (message) {
        case avxListAddString: return SendMessageA(w, CB_ADDSTRING, 0, lparam);
        case avxListResetContent: return SendMessageA(w, CB_RESETCONTENT, 0, 0);
        case avxListSetSelection: return SendMessageA(w, CB_SETCURSEL, wparam, 0);
        case avxListGetSelection: return SendMessageA(w, CB_GETCURSEL, 0, 0);
        case avxListGetCount: return SendMessageA(w, CB_GETCOUNT, 0, 0);
        case avxListGetItemHeight: return SendMessageA(w, CB_GETITEMHEIGHT, 0, 0);
        default: return -1;
    }
}

bool avxDialogSetText(avxWindow window, const char* text) {
    return window != nullptr && SetWindowTextA(Window(window), text ? text : "") != 0;
}

int32_t avxDialogGetText(avxWindow window, char* text, int32_t size) {
    if (window == nullptr || text == nullptr || size <= 0) return 0;
    text[0] = 0;
    return GetWindowTextA(Window(window), text, size);
}

bool avxDialogEnd(avxWindow dialog, intptr_t result) {
    return dialog != nullptr && EndDialog(Window(dialog), result) != 0;
}

void avxDialogSetCursor(avxCursor cursor) {
    SetCursor(LoadCursor(nullptr, cursor == avxCursorWait ? IDC_WAIT : IDC_ARROW));
}

// Controls are placed relative to their dialog's client area; a dialog on the screen.
bool avxDialogGetRect(avxWindow window, avxWindowRect* rect) {
    HWND w = Window(window);
    RECT r;
    if (w == nullptr || rect == nullptr || !GetWindowRect(w, &r)) return false;
    if (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool avxDialogSetPos(avxWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (window == nullptr || width < 0 || height < 0) return false;
    return SetWindowPos(Window(window), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}
