// avxhost: run AVX effects on real video from the command line.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "commands.h"

using namespace avxhost;

namespace {

// Gives the value only when the option appeared on the command line, so an omitted option can be
// told apart from one given as 0.
std::optional<int> Opt(const CLI::Option* o, int v) { return o->count() ? std::optional<int>(v) : std::nullopt; }

// The trailing %c catches extra text: "10,20" reads three items and passes, "10,20px" reads four
// and fails, and "10;20" fails on the separator.
std::pair<double, double> ParsePoint(const std::string& text) {
    double x = 0, y = 0;
    char comma = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%lf%c%lf%c", &x, &comma, &y, &extra) != 3 || comma != ',')
        throw Error("--click \"" + text + "\": expected X,Y in pixels of the frame");
    return {x, y};
}

// "1005=2" gives a Select step for control 1005, item 2; trailing text is rejected as in
// ParsePoint.
DialogStep ParseSelect(const std::string& text) {
    int id = 0, item = 0;
    char eq = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &id, &eq, &item, &extra) != 3 || eq != '=')
        throw Error("--select \"" + text + "\": expected ID=ITEM, e.g. 1005=2");
    return {DialogStep::Select, id, item};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"avxhost: run AVX video effects on any media FFmpeg reads.\n"
                 "EFFECT is a name on the plug-in path (AVX_PLUGIN_PATH, build/plugins) or a .avx file."};
    // Exactly one subcommand must be given.
    app.require_subcommand(1);

    InfoOptions info;
    auto* infoCmd = app.add_subcommand("info", "List an effect's models, identity, inputs and parameters");
    infoCmd->add_option("effect", info.effect, "Effect name or .avx file")->required();
    infoCmd->add_flag("--json", info.json, "Print as JSON");

    RenderOptions render;
    // Optional values are parsed into plain ints; the option pointers kept below tell whether each
    // was given.
    int videoType = 0, fieldMode = 0, dominance = 0, model = 0;
    auto* renderCmd = app.add_subcommand(
        "render", "Render a project, or an effect over clips:\n"
                  "  avxhost render PROJECT.json [-o OUT] [--frames A-B]\n"
                  "  avxhost render EFFECT -i [KEY=]MEDIA ... -o OUT [--set KEY=VALUE ...] [--keys T1,T2,...]");
    renderCmd->add_option("target", render.target, "PROJECT.json, or EFFECT for the quick form")->required();
    renderCmd->add_option("-i,--input", render.inputs,
                          "[KEY=]MEDIA: a file, an image sequence (frames/%04d.png) or lavfi:GRAPH");
    renderCmd->add_option("-o,--output", render.output, "Output file, or a %d pattern for numbered pictures");
    renderCmd->add_option("--frames", render.frames, "Frames A-B of the effect (from 0), default all");
    renderCmd->add_option("--console", render.console, "Write the effect's console lines to FILE");
    renderCmd->add_option("--set", render.sets, "KEY=VALUE; VALUE a,b,c keys it (one value per keyframe)");
    renderCmd->add_option("--keys", render.keys, "Keyframe times T1,T2,... from 0 to 1");
    renderCmd->add_option("--codec", render.codec, "FFmpeg encoder for the output");
    renderCmd->add_flag("--serial", render.serial,
                        "Encode each frame before rendering the next (same bytes, one core less busy)");
    auto* md = renderCmd->add_option("--model", model, "Model index within the library (avxhost info lists them)")
                   ->check(CLI::NonNegativeNumber);
    auto* vt = renderCmd->add_option("--video-type", videoType, "0 progressive, 1 525-line, 2 625-line")->check(CLI::Range(0, 2));
    auto* fm = renderCmd->add_option("--field-mode", fieldMode, "0 frames, 1 interlaced frames, 2 fields")->check(CLI::Range(0, 2));
    auto* dm = renderCmd->add_option("--dominance", dominance, "0 odd (top) field first, 1 even")->check(CLI::Range(0, 1));

    EditOptions edit;
    auto* editCmd = app.add_subcommand("edit", "A user's edit: set values, run the effect's update, save the project");
    editCmd->add_option("project", edit.project, "PROJECT.json")->required();
    // Required here as well as checked in RunEdit.
    editCmd->add_option("--set", edit.sets, "KEY=VALUE")->required();
    editCmd->add_option("--at", edit.at, "Set the value at this keyframe only (from 0)");
    editCmd->add_option("--frame", edit.frame, "The frame the editor is parked on");

    UIOptions ui;
    int uiField = 0;
    // Presses and selections are gathered separately and put back into one script by parse order
    // once parsing is done.
    std::vector<int> presses;
    std::vector<std::string> selects;
    auto* uiCmd = app.add_subcommand("ui", "Open the effect's window with a scripted user; save what it stores");
    uiCmd->add_option("project", ui.project, "PROJECT.json")->required();
    uiCmd->add_option("--frame", ui.frame, "The frame the editor is parked on");
    auto* uf = uiCmd->add_option("--field", uiField, "0 odd, 1 even, 2 whole frame")->check(CLI::Range(0, 2));
    uiCmd->add_option("--press", presses, "Press the button with this control id");
    uiCmd->add_option("--select", selects, "ID=ITEM: pick item ITEM (from 0) of list ID");
    uiCmd->add_option("--png", ui.png, "Draw the dialog as it ended into a PNG");

    OverlayOptions overlay;
    int ovField = 0;
    std::vector<std::string> clicks;
    auto* ovCmd = app.add_subcommand("overlay", "Draw the effect's overlay over a frame, with clicks; save changes");
    ovCmd->add_option("project", overlay.project, "PROJECT.json")->required();
    ovCmd->add_option("--frame", overlay.frame, "The frame the editor is parked on");
    auto* of = ovCmd->add_option("--field", ovField, "0 odd, 1 even, 2 whole frame")->check(CLI::Range(0, 2));
    ovCmd->add_option("--click", clicks, "X,Y in pixels of the frame");
    ovCmd->add_option("-o,--output", overlay.output, "PNG file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the parse error, or the help text, and returns the exit code.
        return app.exit(e);
    }

    try {
        if (*infoCmd) return RunInfo(info);
        if (*renderCmd) {
            render.videoType = Opt(vt, videoType);
            render.model = Opt(md, model);
            render.fieldMode = Opt(fm, fieldMode);
            render.dominance = Opt(dm, dominance);
            return RunRender(render);
        }
        if (*editCmd) return RunEdit(edit);
        if (*uiCmd) {
            ui.field = Opt(uf, uiField);
            // Presses and selections play in the order they were given.
            size_t press = 0, select = 0;
            // parse_order lists an option once per occurrence, so each counter steps through its
            // own values in line; "--press 1 --select 5=0 --press 2" gives Press 1, Select 5=0,
            // Press 2.
            for (const CLI::Option* o : uiCmd->parse_order()) {
                if (o->get_name() == "--press" && press < presses.size())
                    ui.script.push_back({DialogStep::Press, presses[press++], 0});
                else if (o->get_name() == "--select" && select < selects.size())
                    ui.script.push_back(ParseSelect(selects[select++]));
            }
            return RunUI(ui);
        }
        if (*ovCmd) {
            overlay.field = Opt(of, ovField);
            // Parsed after CLI parsing, inside this try block, so a malformed click is reported as
            // an avxhost error with exit code 1.
            for (const auto& c : clicks) overlay.clicks.push_back(ParsePoint(c));
            return RunOverlay(overlay);
        }
    } catch (const EffectFailed& e) {
        std::fprintf(stderr, "avxhost: %s\n", e.what());
        return 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "avxhost: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "avxhost: %s\n", e.what());
        return 1;
    }
    return 0;
}
