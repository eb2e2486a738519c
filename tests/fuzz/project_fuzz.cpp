// A project file, from its bytes to a validated project and, for those that
// validate and name one of our effects, the effect set up from it and a frame
// rendered. The media a project names is swapped for a tiny generated clip:
// what is fuzzed here is the project, not FFmpeg, and a fuzzed name must not
// open arbitrary files or endless sources.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "error.h"
#include "fuzz_target.h"
#include "plugin_path.h"
#include "project.h"
#include "session.h"

using namespace avxhost;

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        char dir[] = "/tmp/avx-project-fuzz-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        return std::string(dir) + "/project.json";
    }();
    return path;
}

// Our effects, each held loaded for the whole run: a plug-in unloaded after a
// session would take its coverage counters with it, under libFuzzer's feet.
bool OurEffect(const std::string& name) {
    static const std::set<std::string> names = {"Tempix", "Gratix", "Chromalt", "Specklo", "Steadon"};
    static const std::vector<std::shared_ptr<Plugin>> loaded = [] {
        std::vector<std::shared_ptr<Plugin>> plugins;
        for (const auto& n : names) {
            try {
                plugins.push_back(Plugin::Load(FindPlugin(n)));
            } catch (const Error&) {
                // Not built in this tree; a project naming it is refused as avxhost refuses it.
            }
        }
        return plugins;
    }();
    return names.count(name) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Project project;
    try {
        project = LoadProject(path);
    } catch (const Error& e) {
        Explain(e);
        return 0;
    }
    if (!OurEffect(project.effect)) return 0;
    // A long timeline is the project's right; one frame of it is enough here.
    if (project.length && *project.length > 4) project.length = 4;
    for (auto& input : project.inputs) input.second = "lavfi:testsrc2=size=16x12:rate=25:duration=0.16";
    try {
        auto session = OpenSession(project);
        session->effect->SetConsoleSink(nullptr);
        Park(*session, 0, std::nullopt);
        Explain(Error("rendered"));
    } catch (const Error& e) {
        Explain(e);
    }
    return 0;
}
