// The dialog layer, run headless: the dialog is built from its template, the
// procedure gets its messages, and the script plays the user's part. When the
// script runs out before the dialog has ended, the user pressed Escape.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dialog.h"
#include "dialog_driver.h"

// One record serves both the dialog and its controls. For the dialog window, dialog points to the
// record itself; for a control, it points to the owning dialog. That is how avxDialogGetItem and
// avxDialogEnd tell a dialog from a control.
struct avxWindowData {
    avxWindowData* dialog = nullptr;  // itself for the dialog window
    int id = -1;
    int kind = -1;  // -1 for the dialog itself
    std::string text;
    avxWindowRect rect = {0, 0, 0, 0};
    uint32_t style = 0;
    std::vector<std::string> items;
    int selection = -1;
    // Dialog window only.
    std::vector<std::unique_ptr<avxWindowData>> controls;
    bool ended = false;
    intptr_t result = 0;
    std::vector<std::string>* log = nullptr;
    std::string font;
    int pointSize = 0;
};

namespace avxhost {
// Each thread has its own slot. While it is null, avxDialogRunModal returns -1 without building
// anything.
DialogDriver*& CurrentDialogDriver() {
    static thread_local DialogDriver* driver = nullptr;
    return driver;
}
}  // namespace avxhost

using avxhost::CurrentDialogDriver;
using avxhost::DialogStep;

static bool IsList(const avxWindowData* w) { return w && w->kind == avxControlDropList; }
static bool IsButton(const avxWindowData* w) {
    return w && (w->kind == avxControlButton || w->kind == avxControlDefaultButton);
}

// The report copies the caption, font, pixel size, and each control's id, kind, text, rect, items
// and selection, along with the result and the step log. It dereferences dlg.log, which
// avxDialogRunModal always sets before calling here.
static avxhost::DialogReport Report(const avxWindowData& dlg, bool cancelled) {
    avxhost::DialogReport r;
    r.caption = dlg.text;
    r.font = dlg.font;
    r.pointSize = dlg.pointSize;
    r.width = dlg.rect.right - dlg.rect.left;
    r.height = dlg.rect.bottom - dlg.rect.top;
    for (const auto& c : dlg.controls)
        r.controls.push_back({c->id, c->kind, c->text, c->rect, c->items, c->selection});
    r.result = dlg.result;
    r.cancelled = cancelled;
    r.log = *dlg.log;
    return r;
}

// The dialog and its controls live on this stack frame only for the length of the call. The loop
// plays one script step per turn until the procedure calls avxDialogEnd or the script stops.
intptr_t avxDialogRunModal(void*, const avxDialogTemplate* tmpl, avxDialogProc proc,
                           intptr_t param) {
    avxhost::DialogDriver* driver = CurrentDialogDriver();
    if (driver == nullptr || tmpl == nullptr || proc == nullptr ||
        (tmpl->controlCount > 0 && tmpl->controls == nullptr))
        return -1;

    std::vector<std::string> log;
    avxWindowData dlg;
    dlg.dialog = &dlg;
    dlg.text = tmpl->caption ? tmpl->caption : "";
    dlg.font = tmpl->font ? tmpl->font : "";
    dlg.pointSize = tmpl->pointSize;
    // A dialog 100 units wide and 40 high becomes 150 by 65 pixels.
    dlg.rect = {0, 0, avxhost::DialogUnitsToPixelsX(tmpl->width),
                avxhost::DialogUnitsToPixelsY(tmpl->height)};
    dlg.log = &log;
    for (int i = 0; i < tmpl->controlCount; i++) {
        const avxDialogControl& c = tmpl->controls[i];
        auto w = std::make_unique<avxWindowData>();
        w->dialog = &dlg;
        w->id = c.id;
        w->kind = c.kind;
        w->text = c.text ? c.text : "";
        w->style = c.style;
        int x = avxhost::DialogUnitsToPixelsX(c.x), y = avxhost::DialogUnitsToPixelsY(c.y);
        w->rect = {x, y, x + avxhost::DialogUnitsToPixelsX(c.width),
                   y + avxhost::DialogUnitsToPixelsY(c.height)};
        dlg.controls.push_back(std::move(w));
    }

    // Init is sent before any step, so the procedure can fill its lists and set selections before
    // the script picks from them.
    proc(&dlg, avxDialogInit, 0, param);

    bool cancelled = false;
    while (!dlg.ended) {
        // A step that failed sets error and continues, so it lands here on the next turn. A bad
        // step therefore cancels the dialog just as a spent script does. If the procedure ignores
        // the cancel, the dialog is ended with result 0.
        if (driver->next >= driver->script.size() || !driver->error.empty()) {
            cancelled = true;
            log.push_back("script ended: cancel");
            proc(&dlg, avxDialogCommand, avxIdCancel, 0);
            if (!dlg.ended) {
                dlg.ended = true;
                dlg.result = 0;
            }
            break;
        }
        // next advances before the step is checked, so a failing step still counts as played.
        const DialogStep& step = driver->script[driver->next++];
        avxWindowData* w = avxDialogGetItem(&dlg, step.id);
        if (step.kind == DialogStep::Press) {
            if (!IsButton(w)) {
                driver->error = "the dialog \"" + dlg.text + "\" has no button " + std::to_string(step.id);
                continue;
            }
            log.push_back("press " + std::to_string(step.id) + " \"" + w->text + "\"");
            // The id goes in the low 16 bits and the notification code above it, and lparam
            // carries the control.
            proc(&dlg, avxDialogCommand, step.id | (avxNotifyClicked << 16),
                 reinterpret_cast<intptr_t>(w));
        } else {
            if (!IsList(w)) {
                driver->error = "the dialog \"" + dlg.text + "\" has no list " + std::to_string(step.id);
                continue;
            }
            if (step.item < 0 || step.item >= static_cast<int>(w->items.size())) {
                driver->error = "list " + std::to_string(step.id) + " of the dialog \"" + dlg.text +
                                "\" has no item " + std::to_string(step.item) + " (it has " +
                                std::to_string(w->items.size()) + ")";
                continue;
            }
            // The selection changes before the procedure is told, so a read of the list's text or
            // selection inside the handler sees the new item.
            w->selection = step.item;
            log.push_back("select " + std::to_string(step.id) + " item " +
                          std::to_string(step.item) + " \"" + w->items[step.item] + "\"");
            proc(&dlg, avxDialogCommand, step.id | (avxNotifySelectionChanged << 16),
                 reinterpret_cast<intptr_t>(w));
        }
    }
    // A report is kept for each dialog run, cancelled ones included, and ShowUI hands them back.
    driver->reports.push_back(Report(dlg, cancelled));
    return dlg.result;
}

avxWindow avxDialogGetItem(avxWindow dialog, int32_t id) {
    // Passing a control fails here, because only a dialog record points to itself.
    if (dialog == nullptr || dialog->dialog != dialog) return nullptr;
    for (const auto& c : dialog->controls)
        if (c->id == id) return c.get();
    return nullptr;
}

intptr_t avxDialogSendMessage(avxWindow w, int32_t message, intptr_t wparam, intptr_t lparam) {
    if (!IsList(w)) return -1;
    switch (message) {
        case avxListAddString: {
            const char* text = reinterpret_cast<const char*>(lparam);
            std::string item = text ? text : "";
            auto at = w->items.end();
            // A sorted list inserts after any equal entries, and unsorted lists append. The
            // inserted index is returned: adding "b" to {"a","c"} returns 1.
            if (w->style & avxStyleSorted) at = std::upper_bound(w->items.begin(), w->items.end(), item);
            return std::distance(w->items.begin(), w->items.insert(at, item));
        }
        case avxListResetContent:
            w->items.clear();
            w->selection = -1;
            return 0;
        case avxListSetSelection:
            // Both -1 and any index out of range leave the list with no selection and return -1.
            if (wparam < -1 || wparam >= static_cast<intptr_t>(w->items.size())) {
                w->selection = -1;
                return -1;
            }
            w->selection = static_cast<int>(wparam);
            return w->selection;
        case avxListGetSelection:
            return w->selection;
        case avxListGetCount:
            return static_cast<intptr_t>(w->items.size());
        case avxListGetItemHeight:
            return avxhost::kListItemHeight;
        default:
            return -1;
    }
}

bool avxDialogSetText(avxWindow w, const char* text) {
    if (w == nullptr) return false;
    w->text = text ? text : "";
    return true;
}

int32_t avxDialogGetText(avxWindow w, char* text, int32_t size) {
    if (w == nullptr || text == nullptr || size <= 0) return 0;
    // A list with a selection yields the selected item's text; anything else yields its own text.
    const std::string& t = IsList(w) && w->selection >= 0 ? w->items[w->selection] : w->text;
    // At most size - 1 bytes are copied and a terminator is always written. For example, "Hello"
    // with size 4 gives "Hel" and returns 3.
    size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return static_cast<int32_t>(n);
}

bool avxDialogEnd(avxWindow dialog, intptr_t result) {
    if (dialog == nullptr || dialog->dialog != dialog) return false;
    // This only marks the dialog; the loop in avxDialogRunModal sees the flag once the procedure
    // returns.
    dialog->ended = true;
    dialog->result = result;
    return true;
}

// Headless: there is no pointer to change.
void avxDialogSetCursor(avxCursor) {}

bool avxDialogGetRect(avxWindow w, avxWindowRect* rect) {
    if (w == nullptr || rect == nullptr) return false;
    *rect = w->rect;
    return true;
}

bool avxDialogSetPos(avxWindow w, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Negative sizes are refused, and the rect stores right and bottom edges, not width and
    // height.
    if (w == nullptr || width < 0 || height < 0) return false;
    w->rect = {x, y, x + width, y + height};
    return true;
}
