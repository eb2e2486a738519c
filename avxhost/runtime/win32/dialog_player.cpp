// Playing a dialog script on the real Windows dialogs a plug-in shows. A
// thread timer runs inside the dialog's own message loop: at each tick it
// finds the dialog of this thread, records how it looks, and plays
// one step of the script as a user's click or pick would arrive, through
// WM_COMMAND. When the script runs out the dialog is cancelled, as the
// headless layer does.
#include <windows.h>

#include <cstring>
#include <string>

#include "dialog_player.h"
#include "effect.h"

namespace avxhost {
namespace {

struct Playing {
    DialogDriver* driver = nullptr;
    HWND dialog = nullptr;  // the dialog being played, once seen
    DialogReport report;
    bool busy = false;  // a step is being played (its procedure may pump messages)
};

Playing* gPlaying = nullptr;
UINT_PTR gTimer = 0;
std::function<void(void*, size_t)> gObserver;

std::string ClassOf(HWND w) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

std::string TextOf(HWND w) {
    char text[512] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// The dialog of this thread. The dialog manager shows a modal dialog once its
// queue is idle, which ticks that come faster than a busy machine runs may
// put off; a step is only played on a dialog that is shown.
BOOL CALLBACK FindDialog(HWND w, LPARAM found) {
    if (ClassOf(w) == "#32770") {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

// A rectangle in pixels of the dialog's client area, as the headless layer reports them.
avxWindowRect RectWithin(HWND w, HWND dialog) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

struct Snapshot {
    HWND dialog;
    std::vector<DialogControlState>* controls;
};

BOOL CALLBACK AddControl(HWND w, LPARAM param) {
    Snapshot& s = *reinterpret_cast<Snapshot*>(param);
    if (GetParent(w) != s.dialog) return TRUE;
    DialogControlState c;
    const int id = GetDlgCtrlID(w);
    c.id = id == 0xffff ? -1 : id;
    c.text = TextOf(w);
    c.rect = RectWithin(w, s.dialog);
    const std::string kind = ClassOf(w);
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        c.kind = type == BS_GROUPBOX ? avxControlGroupBox
                 : type == BS_DEFPUSHBUTTON ? avxControlDefaultButton : avxControlButton;
    } else if (lstrcmpiA(kind.c_str(), "ComboBox") == 0) {
        c.kind = avxControlDropList;
        const LRESULT count = SendMessageA(w, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) {
            const LRESULT length = SendMessageA(w, CB_GETLBTEXTLEN, i, 0);
            std::string item(length > 0 ? length + 1 : 1, '\0');
            SendMessageA(w, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&item[0]));
            item.resize(std::strlen(item.c_str()));
            c.items.push_back(item);
        }
        c.selection = static_cast<int>(SendMessageA(w, CB_GETCURSEL, 0, 0));
        c.text = c.selection >= 0 && c.selection < static_cast<int>(c.items.size()) ? c.items[c.selection] : "";
    } else {
        c.kind = (style & SS_TYPEMASK) == SS_CENTER ? avxControlTextCentred : avxControlText;
    }
    s.controls->push_back(c);
    return TRUE;
}

void Record(Playing& p) {
    DialogReport& r = p.report;
    r.caption = TextOf(p.dialog);
    RECT client;
    GetClientRect(p.dialog, &client);
    r.width = client.right;
    r.height = client.bottom;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(p.dialog, WM_GETFONT, 0, 0));
    LOGFONTA face;
    if (font != nullptr && GetObjectA(font, sizeof face, &face) == sizeof face) r.font = face.lfFaceName;
    r.controls.clear();
    Snapshot s = {p.dialog, &r.controls};
    EnumChildWindows(p.dialog, AddControl, reinterpret_cast<LPARAM>(&s));
}

void Finish(Playing& p) {
    if (p.dialog != nullptr) p.driver->reports.push_back(p.report);
    p.dialog = nullptr;
    p.report = DialogReport();
}

void PlayStep(Playing& p) {
    DialogDriver& d = *p.driver;
    HWND dialog = p.dialog;
    if (d.next >= d.script.size() || !d.error.empty()) {
        p.report.cancelled = true;
        p.report.log.push_back("script ended: cancel");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        if (IsWindow(dialog) && IsWindowVisible(dialog)) EndDialog(dialog, 0);
        return;
    }
    const DialogStep step = d.script[d.next++];
    HWND w = GetDlgItem(dialog, step.id);
    const std::string kind = w != nullptr ? ClassOf(w) : "";
    const std::string caption = p.report.caption;
    if (step.kind == DialogStep::Press) {
        const LONG type = w != nullptr ? GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK : 0;
        if (lstrcmpiA(kind.c_str(), "Button") != 0 || type == BS_GROUPBOX) {
            d.error = "the dialog \"" + caption + "\" has no button " + std::to_string(step.id);
            return;
        }
        p.report.log.push_back("press " + std::to_string(step.id) + " \"" + TextOf(w) + "\"");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED), reinterpret_cast<LPARAM>(w));
        return;
    }
    if (lstrcmpiA(kind.c_str(), "ComboBox") != 0) {
        d.error = "the dialog \"" + caption + "\" has no list " + std::to_string(step.id);
        return;
    }
    const LRESULT count = SendMessageA(w, CB_GETCOUNT, 0, 0);
    if (step.item < 0 || step.item >= count) {
        d.error = "list " + std::to_string(step.id) + " of the dialog \"" + caption + "\" has no item " +
                  std::to_string(step.item) + " (it has " + std::to_string(count) + ")";
        return;
    }
    SendMessageA(w, CB_SETCURSEL, step.item, 0);
    p.report.log.push_back("select " + std::to_string(step.id) + " item " + std::to_string(step.item) +
                           " \"" + TextOf(w) + "\"");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (gPlaying == nullptr || gPlaying->busy) return;
    Playing& p = *gPlaying;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    if (!IsWindowVisible(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    if (dialog != p.dialog) {
        Finish(p);
        p.dialog = dialog;
    }
    p.busy = true;
    Record(p);
    if (gObserver) gObserver(dialog, p.driver->next);
    PlayStep(p);
    // A step that ended the dialog leaves the picture from before it.
    if (IsWindow(dialog) && IsWindowVisible(dialog)) Record(p);
    p.busy = false;
}

}  // namespace

DialogPlayer::DialogPlayer(DialogDriver& driver) {
    gPlaying = new Playing();
    gPlaying->driver = &driver;
    gTimer = SetTimer(nullptr, 0, 20, Tick);
}

DialogPlayer::~DialogPlayer() {
    KillTimer(nullptr, gTimer);
    gTimer = 0;
    Finish(*gPlaying);
    delete gPlaying;
    gPlaying = nullptr;
}

void* HostWindow() {
    // Made once, on the thread that first runs an effect; never shown.
    static HWND window = CreateWindowExA(0, "STATIC", "avxhost", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                         nullptr, nullptr);
    return window;
}

void SetDialogStepObserver(std::function<void(void*, size_t)> observer) { gObserver = std::move(observer); }

}  // namespace avxhost
