// avxhost ui: the effect's window, with a scripted user pressing its buttons.
#include <cstdio>

#include "commands.h"
#include "dialog_picture.h"
#include "session.h"
#include "writer.h"

namespace avxhost {

namespace {

// Any kind not listed is reported as "text".
const char* ControlKind(int kind) {
    switch (kind) {
        case avxControlGroupBox: return "group";
        case avxControlButton: return "button";
        case avxControlDefaultButton: return "default button";
        case avxControlDropList: return "list";
        default: return "text";
    }
}

// A control's text on one console line: line feeds shown as \n.
std::string OneLine(const std::string& text) {
    std::string s;
    for (char c : text) s += c == '\n' ? std::string("\\n") : std::string(1, c);
    return s;
}

// Prints caption, size and outcome, then each logged step, then the controls: lists always with
// their selection and items, other controls only when their text is not empty.
void PrintDialog(const DialogReport& d) {
    std::printf("dialog \"%s\" (%dx%d): %s\n", d.caption.c_str(), d.width, d.height,
                d.cancelled ? "cancelled (the script ran out)" : ("ended with " + std::to_string(d.result)).c_str());
    if (!d.font.empty()) std::printf("  font \"%s\" %d\n", d.font.c_str(), d.pointSize);
    for (const auto& step : d.log) std::printf("  %s\n", step.c_str());
    for (const auto& c : d.controls) {
        if (c.kind == avxControlDropList) {
            // A negative or out-of-range selection shows as "(none)".
            std::string sel = c.selection >= 0 && c.selection < static_cast<int>(c.items.size())
                                  ? c.items[static_cast<size_t>(c.selection)] : "(none)";
            std::printf("  %5d %-14s selected %d \"%s\" of", c.id, ControlKind(c.kind), c.selection, sel.c_str());
            for (const auto& item : c.items) std::printf(" \"%s\"", item.c_str());
            std::printf("\n");
        } else if (!c.text.empty()) {
            std::printf("  %5d %-14s \"%s\"\n", c.id, ControlKind(c.kind), OneLine(c.text).c_str());
        }
    }
}

}  // namespace

int RunUI(const UIOptions& o) {
    auto session = OpenSession(LoadProject(o.project));
    Effect& e = *session->effect;
    if (!e.HasUI()) throw Error(e.Identity().name + " has no window");
    // The window opens with the effect parked on the chosen frame and field.
    Park(*session, o.frame, o.field);
    UIResult result = e.ShowUI(o.script);
    // The editor redraws the frame once the window closes, with what the
    // window changed; effects print what they queued meanwhile.
    Picture shown;
    // The picture is not used; the render is done for its effect on the console.
    e.Render(o.frame, shown);
    for (const auto& d : result.dialogs) PrintDialog(d);
    if (result.dialogs.empty()) std::printf("%s opened no dialog\n", e.Identity().name.c_str());
    if (!o.png.empty()) {
        // The last dialog opened is the one drawn.
        if (result.dialogs.empty()) throw Error("--png: there is no dialog to draw");
        Picture picture = DrawDialog(result.dialogs.back());
        WriterOptions w;
        w.width = picture.width;
        w.height = picture.height;
        auto writer = MediaWriter::Open(o.png, w);
        writer->Write(picture);
        writer->Finish();
        std::printf("drew %s\n", o.png.c_str());
    }
    // A failed window is an error when its last dialog ended with a non-zero result without being
    // cancelled, or when no dialog opened; otherwise the failure passes and the project is still
    // written back.
    bool cancelled = !result.dialogs.empty() && result.dialogs.back().cancelled;
    if (!result.ok && !cancelled && !result.dialogs.empty() && result.dialogs.back().result != 0)
        throw Error(e.Identity().name + ": its window failed (error code " + std::to_string(e.LastError()) + ")");
    if (!result.ok && result.dialogs.empty())
        throw Error(e.Identity().name + ": its window failed (error code " + std::to_string(e.LastError()) + ")");
    if (WriteBack(*session)) std::printf("wrote %s\n", o.project.c_str());
    else std::printf("%s unchanged\n", o.project.c_str());
    return 0;
}

}  // namespace avxhost
