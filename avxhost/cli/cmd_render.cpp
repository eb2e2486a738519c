// avxhost render: an effect over a clip, frame by frame, into any target FFmpeg writes.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "progress.h"
#include "session.h"
#include "values.h"
#include "writer.h"
#include "writer_thread.h"

namespace avxhost {

namespace {

// Points at the running effect's abort flag only while the render loop runs, and is null
// otherwise, so the handler never stores into a flag outside that span.
std::atomic<bool>* gAbort = nullptr;
// Volatile sig_atomic_t so the signal handler may set it; the loop reads it before each frame.
volatile std::sig_atomic_t gInterrupted = 0;

// Besides marking the interrupt for the loop, stores true into the effect's abort flag when one is
// set.
void OnInterrupt(int) {
    gInterrupted = 1;
    if (gAbort != nullptr) gAbort->store(true);
}

// An empty text means every frame, 0 to length - 1. "7" reads one number and gives 7 to 7; "10-20"
// gives 10 to 20; "10-20x" reads a fourth item and "10x20" has the wrong separator, so both are
// rejected. With length 0, b starts at -1 and any text fails the range check.
std::pair<int, int> ParseFrames(const std::string& text, int length) {
    int a = 0, b = length - 1;
    if (!text.empty()) {
        char dash = 0, extra = 0;
        int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
        if (n == 1) b = a;
        else if (n != 3 || dash != '-') throw Error("--frames \"" + text + "\": expected A-B, e.g. 0-99");
    }
    if (a < 0 || b < a || b >= length)
        throw Error("--frames " + text + ": the effect has frames 0 to " + std::to_string(length - 1));
    return {a, b};
}

// Times are read through JsonFromText with an empty ParamInfo; a lone number is wrapped into a
// one-element array, and any element that is not a number fails. Empty text gives no keys.
std::vector<double> ParseKeys(const std::string& text) {
    std::vector<double> keys;
    if (text.empty()) return keys;
    json j = JsonFromText(ParamInfo{}, text);
    if (!j.is_array()) j = json::array({j});
    for (const auto& k : j) {
        if (!k.is_number()) throw Error("--keys \"" + text + "\": expected times such as 0,0.5,1");
        keys.push_back(k.get<double>());
    }
    return keys;
}

}  // namespace

int RunRender(const RenderOptions& o) {
    namespace fs = std::filesystem;
    Project p;
    // A target ending in ".json" and longer than that suffix is a project; anything else is an
    // effect name in an otherwise empty project.
    const bool isProject = o.target.size() > 5 && o.target.compare(o.target.size() - 5, 5, ".json") == 0;
    if (isProject) p = LoadProject(o.target);
    else p.effect = o.target;
    if (o.model) p.model = *o.model;
    // Inputs on the command line: KEY=MEDIA when KEY is one of the effect's
    // input keys (media names may hold '=' themselves), else MEDIA alone.
    for (const auto& in : o.inputs) {
        // "blur=clip.mp4" gives key blur; "lavfi:color=red" has ':' before '=' and "dir/a=b.mov"
        // has '/', so each of these is taken whole as media with an empty key.
        size_t eq = in.find('=');
        std::string key = eq == std::string::npos ? "" : in.substr(0, eq);
        bool named = !key.empty() && key.find(':') == std::string::npos && key.find('/') == std::string::npos;
        std::string media = named ? in.substr(eq + 1) : in;
        if (!named) key.clear();
        bool replaced = false;
        // A named input replaces the project's input with the same key; an unnamed one, or a new
        // key, is appended.
        for (auto& existing : p.inputs)
            if (named && existing.first == key) {
                existing.second = media;
                replaced = true;
            }
        if (!replaced) p.inputs.emplace_back(key, media);
    }
    // -o takes precedence over the project's output.
    std::string output = o.output.empty() ? p.output : o.output;
    if (output.empty()) throw Error("no output: give -o OUT, or \"output\" in the project");

    Overrides over;
    over.sets = o.sets;
    over.keys = ParseKeys(o.keys);
    over.videoType = o.videoType;
    over.fieldMode = o.fieldMode;
    over.dominance = o.dominance;
    auto session = OpenSession(std::move(p), over);
    Effect& e = *session->effect;
    const Timeline& t = session->timeline;
    // Frames are checked only after the session is open, because the length comes from its
    // timeline.
    auto [first, last] = ParseFrames(o.frames, t.length);

    ConsoleOut console(o.console);
    const bool tty = isatty(fileno(stderr)) != 0;
    Progress progress(last - first + 1, tty);
    // Clears the progress line before a console line reaches standard error, so the two do not
    // share a line.
    console.beforeWrite = [&] { progress.Clear(); };
    e.SetConsoleSink([&](const std::string& line) { console.Write(line); });

    fs::path parent = fs::path(output).parent_path();
    std::error_code ec;
    // A failure to create the directory is held in ec, not thrown.
    if (!parent.empty()) fs::create_directories(parent, ec);
    WriterOptions w;
    w.width = t.width;
    w.height = t.height;
    w.rate = t.rate;
    // -1 marks progressive output; interlaced output takes the timeline's field dominance.
    w.fieldOrder = t.videoType == avxVideoProgressive ? -1 : t.dominance;
    w.codec = o.codec;
    auto writer = MediaWriter::Open(output, w);
    // Read before the writer is moved into the thread, after which writer is empty.
    const std::string codecName = writer->CodecName();
    // Encoding runs behind the effect on a thread of its own unless asked
    // not to; the bytes written are the same either way.
    std::unique_ptr<WriterThread> behind;
    if (!o.serial) behind = std::make_unique<WriterThread>(std::move(writer));

    // The handler goes in only once the writer is open, and the previous handler is kept so each
    // exit path can restore it.
    gAbort = &e.AbortFlag();
    auto previous = std::signal(SIGINT, OnInterrupt);
    Picture frame;
    try {
        for (int f = first; f <= last; f++) {
            // Checked at the top of each frame, so the frame under way when the signal came is
            // finished first.
            if (gInterrupted) throw Error("interrupted at frame " + std::to_string(f) + "; nothing written");
            // The same Picture is passed for every frame.
            e.Render(f, frame);
            // The frame's console lines have gone to their sink; kept, they
            // would grow with the length of the render.
            e.ClearConsole();
            if (behind) behind->Write(frame);
            else writer->Write(frame);
            progress.Update(f - first + 1);
        }
        // Finish must follow the last Write on whichever writer holds the stream.
        if (behind) behind->Finish();
        else writer->Finish();
    } catch (const EffectFailed& failed) {
        // Each catch restores the signal handler, clears gAbort and ends the progress line before
        // rethrowing, as the normal path does below.
        std::signal(SIGINT, previous);
        gAbort = nullptr;
        progress.Finish();
        // An effect failure that follows an interrupt is reported as the interrupt.
        if (gInterrupted) throw Error("interrupted; nothing written");
        // Console lines went to a file: the last few belong with the failure.
        if (console.ToFile())
            for (size_t i = failed.console.size() > 5 ? failed.console.size() - 5 : 0; i < failed.console.size(); i++)
                std::fputs(failed.console[i].c_str(), stderr);
        throw;
    } catch (...) {
        std::signal(SIGINT, previous);
        gAbort = nullptr;
        progress.Finish();
        throw;
    }
    std::signal(SIGINT, previous);
    gAbort = nullptr;
    progress.Finish();
    // The rate is 0 when no time was measured, not a division by zero.
    double seconds = progress.Seconds();
    int frames = last - first + 1;
    std::fprintf(stderr, "%s: %d frame%s %dx%d at %d/%d (%s) to %s in %.1f s (%.1f fps)\n",
                 e.Identity().name.c_str(), frames, frames == 1 ? "" : "s", t.width, t.height, t.rate.num,
                 t.rate.den, codecName.c_str(), output.c_str(), seconds,
                 seconds > 0 ? frames / seconds : 0.0);
    return 0;
}

}  // namespace avxhost
