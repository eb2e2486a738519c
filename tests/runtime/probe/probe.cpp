// Probe: a test-only plug-in that uses every host service and reports what it
// sees on the console, so the runtime and the loader are tested through a real
// .avx file. Never installed.
#include <cstdio>
#include <cstring>

#include "avx.h"
#include "dialog.h"

namespace {

// The nullptr ends each list handed to avxPList::New; kColours has none because the dialog walks
// it with a range-for over its three entries.
const char* const kModes[] = {"Copy", "Fetch", "Fail", "Invert", nullptr};
const char* const kFields[] = {"Odd", "Even", "Both", nullptr};
const char* const kColours[] = {"Red", "Green", "Blue"};

// The values are the positions of the names in kModes, as stored in mode by the list parameter.
enum { kModeCopy = 0, kModeFetch = 1, kModeFail = 2, kModeInvert = 3 };
// Control ids shared by kControls and the switch in ProbeDialog.
enum { kIdList = 100, kIdNext = 101, kIdText = 102 };

// Each data field is the storage a parameter is registered with in DefineParameters, so its
// initializer is the default the host reads back.
class Probe : public avxInstance_v1 {
public:
    double gain = 100.0;
    int32_t offset = 0;
    int32_t mode = kModeCopy;
    bool flag = true;
    bool extra = false;
    char name[256] = "probe";
    double tint[3] = {0.25, 0.5, 0.75};
    double area[4] = {-0.5, -0.25, 0.5, 0.25};
    int32_t fetchFrame = 0;
    int32_t fetchField = 2;
    int32_t secret = 0;
    // Kept between sessions as the instance data text "colour=N", with N in 0 .. 2.
    int colour = 0;  // the dialog's choice
    // Set by ProbeOverlay::OnMouseUp and cleared by UpdateParams once it has written secret.
    bool overlayClicked = false;  // the overlay's change, taken by the update callback

    // Registration order sets the parameter order; the first five after each group go inside it,
    // while fetchFrame, fetchField and secret have no group.
    bool DefineParameters() override {
        avxPGroup* values = avxPGroup::New("Values", "group", 1);
        AddParameter(values);
        AddParameter(avxPNumber::New("Gain", "gain", &gain, 8, 0, 200, 1, 0, 1), values);
        AddParameter(avxPNumber::New("Offset", "offset", &offset, 4, -100, 100, 1, 1, 1, 2), values);
        AddParameter(avxPList::New("Mode", "mode", &mode, 4, kModes, 1), values);
        AddParameter(avxPBoolean::New("Flag", "flag", &flag, 1), values);
        avxPGroup* extras = avxPGroup::New("Extras", "group", 0);
        AddParameter(extras);
        AddParameter(avxPGroupEnable::New("Extra", "extra", &extra, 1), extras);
        AddParameter(avxPString::New("Name", "name", name, sizeof name, 0), extras);
        AddParameter(avxPColorRGB::New("Tint", "tint", tint, 24), extras);
        AddParameter(avxPRect2D::New("Area", "area", area, 32), extras);
        AddParameter(avxPNumber::New("Fetch Frame", "fetchFrame", &fetchFrame, 4, -1000, 1000, 1, 1, 1));
        AddParameter(avxPList::New("Fetch Field", "fetchField", &fetchField, 4, kFields, 1));
        // Secret is built apart so it can be hidden before it is added; the result of adding it is
        // what DefineParameters returns.
        avxParameter* hidden = avxPNumber::New("Secret", "secret", &secret, 4, 0, 1, 1, 1, 0);
        hidden->SetHidden(1);
        return AddParameter(hidden);
    }

    bool Execute(const avxBounds* bounds) override {
        ConsolePrintf("frame=%d field=%d mode=%d time=%.4f gain=%.4f offset=%d flag=%d extra=%d "
                      "name=%s tint=%.3f,%.3f,%.3f area=%.3f,%.3f,%.3f,%.3f\n",
                      GetCurrentFrame(), GetField(), mode, GetTime(), gain, offset, flag, extra,
                      name, tint[0], tint[1], tint[2], area[0], area[1], area[2], area[3]);
        // The struct starts zeroed, so the logged window flag stays 0 unless GetPlatformUIInfo
        // fills in parentWindow.
        avxPlatformUIInfo ui = {nullptr};
        GetPlatformUIInfo(&ui);
        ConsolePrintf("host total=%d rate=%.3f video=%d fieldmode=%d dominance=%d topness=%d "
                      "top=%d type=%d window=%d bounds=%d,%d,%d,%d\n",
                      GetTotalFrames(), GetFrameRate(), GetVideoType(), GetFieldMode(),
                      GetFieldDominance(), GetFieldTopness(), IsTopField(), GetInstanceType(),
                      ui.parentWindow != nullptr, bounds->left, bounds->top, bounds->right,
                      bounds->bottom);
        char host[4][256];
        avxGlobal::GetHostDescription(host[0], host[1], host[2], host[3]);
        ConsolePrintf("description=%s|%s|%s|%s\n", host[0], host[1], host[2], host[3]);
        int32_t size = 0;
        const void* data = GetInstanceData(&size);
        // Printed as a C string; ShowUIWindow stores its text with the terminating NUL.
        if (data != nullptr) ConsolePrintf("data=%d:%s\n", size, static_cast<const char*>(data));

        avxImage* in = GetInput(0);
        avxImage* out = GetOutput(0);
        // With no output nothing can be written, so this fails before any mode is looked at.
        if (out == nullptr) return false;
        const int w = out->GetWidth(), h = out->GetHeight();
        ConsolePrintf("input=%dx%d output=%dx%d matte=%d\n", in ? in->GetWidth() : 0,
                      in ? in->GetHeight() : 0, w, h, GetInput(1) != nullptr);
        // Fail is checked before the input, so it reports error 7 even with no input attached.
        if (mode == kModeFail) {
            ConsolePrintf("failing on purpose\n");
            SetError(7);
            return false;
        }
        // Fetch reads input 0 through GetAlternateFrame, so it needs no GetInput image.
        if (mode == kModeFetch) return Fetch(out);
        if (in == nullptr) return false;
        for (int y = 0; y < h; y++) {
            const uint8_t* s = in->GetRowPtr(y, 0);
            uint8_t* d = out->GetRowPtr(y, 0);
            // Copy and Fetch aside, every mode but Invert copies each row whole: four bytes a
            // pixel, w × 4 bytes.
            if (mode != kModeInvert) {
                std::memcpy(d, s, static_cast<size_t>(w) * 4);
                continue;
            }
            // Inverts the three colour bytes of each pixel and keeps the alpha byte as it is.
            for (int x = 0; x < w * 4; x += 4) {
                d[x] = static_cast<uint8_t>(255 - s[x]);
                d[x + 1] = static_cast<uint8_t>(255 - s[x + 1]);
                d[x + 2] = static_cast<uint8_t>(255 - s[x + 2]);
                d[x + 3] = s[x + 3];
            }
        }
        // Even with every row written, an abort from the host turns the result to false.
        return !Aborted();
    }

    // Output = the asked-for field or frame of input 0, at the current frame plus fetchFrame.
    bool Fetch(avxImage* out) {
        // The size of the asked-for frame or field is read first, and the zeroed buffer is sized
        // from it.
        int32_t w = 0, h = 0;
        GetAlternateFrameSize(fetchField, &w, &h);
        avxImage* image = avxImage::New();
        image->SetFormat(out->GetFormat());
        image->SetSize(w, h);
        unsigned char* buffer = new unsigned char[static_cast<size_t>(w) * h * 4]();
        image->SetData(buffer);
        int frame = GetCurrentFrame() + fetchFrame;
        bool ok = GetAlternateFrame(0, frame, image, fetchField);
        ConsolePrintf("fetch frame=%d field=%d size=%dx%d ok=%d\n", frame, fetchField, w, h, ok);
        // Only the overlap is copied, e.g. a 17-line field into a 33-line output fills 17 rows and
        // leaves the rest as the memset cleared it.
        int rows = h < out->GetHeight() ? h : out->GetHeight();
        // The output is cleared first, so a failed fetch leaves an all-zero picture.
        for (int y = 0; y < out->GetHeight(); y++)
            std::memset(out->GetRowPtr(y, 0), 0, static_cast<size_t>(out->GetWidth()) * 4);
        if (ok)
            for (int y = 0; y < rows; y++)
                std::memcpy(out->GetRowPtr(y, 0), image->GetRowPtr(y, 0),
                            static_cast<size_t>(w < out->GetWidth() ? w : out->GetWidth()) * 4);
        avxImage::Delete(image);
        delete[] buffer;
        // Returns true even when the fetch failed; the failure shows only as ok=0 on the console
        // and a cleared picture.
        return true;
    }

    bool ShowUIWindow(const avxBounds*) override;
};

// Lets the dialog procedure reach the instance; set only while avxDialogRunModal runs, since the
// call passes 0 as its last argument.
Probe* gDialogProbe = nullptr;

const avxDialogControl kControls[] = {
    {-1, avxControlGroupBox, "Colour", 7, 7, 120, 60, 0},
    {kIdList, avxControlDropList, "", 14, 18, 100, 14, 0},
    {kIdNext, avxControlButton, "Next", 14, 36, 100, 14, 0},
    {kIdText, avxControlTextCentred, "", 14, 52, 100, 10, 0},
    {avxIdCancel, avxControlButton, "Cancel", 40, 72, 40, 14, 0},
    {avxIdOK, avxControlDefaultButton, "OK", 84, 72, 40, 14, 0},
};
// The control count is taken from the array size, so adding a control to kControls needs no other
// change.
const avxDialogTemplate kDialog = {"Probe: Colour", "MS Sans Serif", 8, 134, 92, kControls,
                                   static_cast<int32_t>(sizeof kControls / sizeof kControls[0])};

// Writes "Selected: " and the list's current text into the centred text control; snprintf cuts the
// text to fit the 64-byte buffer.
void ShowChoice(avxWindow dialog) {
    avxWindow list = avxDialogGetItem(dialog, kIdList);
    char text[64];
    char item[32];
    avxDialogGetText(list, item, sizeof item);
    std::snprintf(text, sizeof text, "Selected: %s", item);
    avxDialogSetText(avxDialogGetItem(dialog, kIdText), text);
}

intptr_t ProbeDialog(avxWindow dialog, int32_t message, intptr_t wparam, intptr_t) {
    // On init the list gets the three colours, is made taller by count + 1 item heights (three
    // items of height h add 4h), and selects the stored colour.
    if (message == avxDialogInit) {
        avxWindow list = avxDialogGetItem(dialog, kIdList);
        for (const char* c : kColours) avxDialogSendMessage(list, avxListAddString, 0, reinterpret_cast<intptr_t>(c));
        avxWindowRect r;
        avxDialogGetRect(list, &r);
        intptr_t itemHeight = avxDialogSendMessage(list, avxListGetItemHeight, 0, 0);
        intptr_t count = avxDialogSendMessage(list, avxListGetCount, 0, 0);
        avxDialogSetPos(list, r.left, r.top, r.right - r.left,
                        r.bottom - r.top + static_cast<int32_t>(itemHeight * (count + 1)));
        avxDialogSendMessage(list, avxListSetSelection, gDialogProbe->colour, 0);
        ShowChoice(dialog);
        return 1;
    }
    // Messages other than init and command return 0, as not handled.
    if (message != avxDialogCommand) return 0;
    avxWindow list = avxDialogGetItem(dialog, kIdList);
    // The control id is taken from the low 16 bits of wparam.
    switch (wparam & 0xffff) {
        case kIdNext: {
            avxDialogSetCursor(avxCursorWait);
            intptr_t s = avxDialogSendMessage(list, avxListGetSelection, 0, 0);
            // Next steps the choice 0, 1, 2 and back to 0; the 3 is the number of entries in
            // kColours.
            avxDialogSendMessage(list, avxListSetSelection, (s + 1) % 3, 0);
            ShowChoice(dialog);
            avxDialogSetCursor(avxCursorArrow);
            return 1;
        }
        case kIdList:
            ShowChoice(dialog);
            return 1;
        // Only OK copies the selection into the instance before ending with 1; Cancel ends with 0
        // and leaves colour as it was.
        case avxIdOK:
            gDialogProbe->colour = static_cast<int>(avxDialogSendMessage(list, avxListGetSelection, 0, 0));
            avxDialogEnd(dialog, 1);
            return 1;
        case avxIdCancel:
            avxDialogEnd(dialog, 0);
            return 1;
    }
    return 0;
}

bool Probe::ShowUIWindow(const avxBounds*) {
    int32_t size = 0;
    const char* data = static_cast<const char*>(GetInstanceData(&size));
    if (data != nullptr) std::sscanf(data, "colour=%d", &colour);
    // Values out of range fall back to colour 0.
    if (colour < 0 || colour > 2) colour = 0;
    int before = colour;
    avxPlatformUIInfo ui = {nullptr};
    GetPlatformUIInfo(&ui);
    gDialogProbe = this;
    intptr_t result = avxDialogRunModal(ui.parentWindow, &kDialog, ProbeDialog, 0);
    gDialogProbe = nullptr;
    // Any result other than 1 counts as cancelled: the colour read at the start is put back and
    // nothing is saved.
    if (result != 1) {
        colour = before;
        return false;
    }
    char text[32];
    int n = std::snprintf(text, sizeof text, "colour=%d", colour);
    // n + 1 keeps the NUL in the saved data, so Execute can print it as a string.
    SetInstanceData(text, n + 1);
    ConsolePrintf("saved %s\n", text);
    return true;
}

// The update callback: reports what the user touched and makes the touched
// parameter uniform from its active key. A click on the overlay is written
// into "secret" here, as effects write back what their overlay changed.
bool UpdateParams(avxInstance_v1* instance) {
    // Only these four parameters are reported when touched.
    const char* keys[] = {"gain", "mode", "name", "tint"};
    bool changed = false;
    Probe* probe = static_cast<Probe*>(instance);
    if (probe->overlayClicked) {
        auto* secret = static_cast<avxPNumber*>(instance->FindParameter("secret"));
        // Writes 1 at each key's time, so secret holds the same value on every key.
        for (int i = 0; i < secret->GetNumKeys(); i++) secret->SetValue(secret->GetKeyTime(i), 1);
        probe->overlayClicked = false;
        changed = true;
    }
    for (const char* key : keys) {
        avxParameter* p = instance->FindParameter(key);
        if (p == nullptr || !p->IsTouched()) continue;
        int active = -1;
        // Walks down from the last key, so the highest-numbered active key wins.
        for (int i = p->GetNumKeys() - 1; i >= 0; i--)
            if (p->GetKey(i)->IsActive()) {
                active = i;
                break;
            }
        instance->ConsolePrintf("touched %s active=%d keys=%d\n", key, active, p->GetNumKeys());
        if (active < 0) continue;
        // Copies the active key over every other key; the parameter counts as changed even if it
        // had one key.
        for (int i = 0; i < p->GetNumKeys(); i++)
            if (i != active) p->CopyValue(p->GetKey(active), p->GetKey(i));
        changed = true;
    }
    return changed;
}

class ProbeModel : public avxModel_v1 {
public:
    bool DefineIdentity() override {
        SetType(0);
        SetName("Probe");
        SetPluginVersion(2.5f);
        SetVendor("Test Bench");
        SetCategory("Tests");
        SetUpdateParamsCallback(UpdateParams);
        return true;
    }
    bool DefineEffect() override {
        // The 6 is the format the loader test reads back as imageFormat.
        AddFormat(0, 8, nullptr, 6);
        AddInput(0, "Input", "input", 0);
        AddInput(1, "Matte", "matte", 0, 0);
        AddOutput(0, "Output", "output", 0);
        return true;
    }
    avxInstance_v1* NewInstance() override { return new Probe(); }
    void DeleteInstance(avxInstance_v1* instance) override { delete instance; }
    bool HasUI() override { return true; }
};

// Draws the tint over the whole buffer; a click marks the instance as changed
// and the release hands the change to the host.
class ProbeOverlay : public avxOverlay_v1 {
public:
    // True from a press in the left half until the matching release.
    bool modified = false;

    void Draw(bool draw) override {
        if (!draw) return;
        avxImage* buffer = GetOverlayBuffer();
        Probe* probe = static_cast<Probe*>(GetInstance());
        for (int y = 0; y < buffer->GetHeight(); y++) {
            uint8_t* p = buffer->GetRowPtr(y, 0);
            for (int x = 0; x < buffer->GetWidth(); x++, p += 4) {
                // The tint is stored red, green, blue and the buffer bytes are blue, green, red,
                // alpha, so the default tint gives bytes 191, 127, 63, 255.
                p[0] = static_cast<uint8_t>(probe->tint[2] * 255);
                p[1] = static_cast<uint8_t>(probe->tint[1] * 255);
                p[2] = static_cast<uint8_t>(probe->tint[0] * 255);
                p[3] = 255;
            }
        }
        probe->ConsolePrintf("overlay %dx%d frame=%d\n", buffer->GetWidth(), buffer->GetHeight(),
                             probe->GetCurrentFrame());
    }
    bool OnMouseDown(double x, double y, uint32_t flags) override {
        avxImage* buffer = GetOverlayBuffer();
        GetInstance()->ConsolePrintf("down %.2f,%.2f flags=%u buffer=%dx%d\n", x, y, flags,
                                     buffer ? buffer->GetWidth() : 0, buffer ? buffer->GetHeight() : 0);
        modified = x < 0.5;  // only the left half is a button
        return modified;
    }
    bool OnMouseUp(double, double, uint32_t) override {
        // A release with no press in the left half before it changes nothing.
        if (!modified) return false;
        // The flag is set before the host is told, so the update callback finds it and writes
        // secret.
        static_cast<Probe*>(GetInstance())->overlayClicked = true;
        GetInstance()->SetHostParametersModified(1);
        GetInstance()->SetChanged(true);
        modified = false;
        return true;
    }
};

}  // namespace

// Two models are declared, but only model 0 is ever built by avxNewModel_v1.
AVX_EXPORT int16_t avxNumModels_v1() { return 2; }

// Model 1 is the broken one: its factory has nothing to give.
AVX_EXPORT avxModel_v1* avxNewModel_v1(int32_t n) { return n == 0 ? new ProbeModel() : nullptr; }

// Exporting this factory is what makes the loader report an overlay for this library.
AVX_EXPORT avxOverlay_v1* avxNewOverlay_v1() { return new ProbeOverlay(); }
