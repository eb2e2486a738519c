// An effect's stored instance data, as an older or damaged project may hold
// it, handed to a fresh instance that then renders a small clip, progressive
// and by fields. Built once per effect that stores data: FUZZ_EFFECT names
// the deliverable, FUZZ_MODEL its model, FUZZ_SETS the settings
// ("key=value|...") under which the effect reads its data.
#include <sstream>
#include <string>

#include "effect.h"
#include "error.h"
#include "fuzz_target.h"
#include "plugin_path.h"
#include "values.h"

using namespace avxhost;

namespace {

std::shared_ptr<Clip> SmallClip() {
    std::vector<Picture> frames;
    for (int n = 0; n < 4; n++) {
        Picture p(16, 12);
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                uint8_t* px = p.Pixel(x, y);
                px[0] = static_cast<uint8_t>(x * 16);
                px[1] = static_cast<uint8_t>(y * 20 + n * 8);
                px[2] = static_cast<uint8_t>((x + y) * 8);
                px[3] = 255;
            }
        frames.push_back(std::move(p));
    }
    return std::make_shared<MemoryClip>(std::move(frames));
}

std::unique_ptr<Effect> NewEffect(bool fields) {
    static const std::shared_ptr<Plugin> plugin = Plugin::Load(FindPlugin(FUZZ_EFFECT));
    static const std::shared_ptr<Clip> clip = SmallClip();
    auto e = std::make_unique<Effect>(plugin, FUZZ_MODEL);
    e->SetConsoleSink(nullptr);
    for (const auto& in : e->Inputs()) e->AttachClip(in.index, clip);
    Timeline t;
    if (fields) {
        t.videoType = avxVideo525;
        t.fieldMode = avxFieldModeFields;
    }
    e->SetTimeline(t);
    std::stringstream sets(FUZZ_SETS);
    std::string set;
    while (std::getline(sets, set, '|')) {
        if (set.empty()) continue;
        auto [key, text] = SplitAssignment(set, "FUZZ_SETS");
        const ParamInfo& p = e->Parameter(key);
        e->SetValue(key, SettingFromJson(p, JsonFromText(p, text), 1, key)[0]);
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    for (bool fields : {false, true}) {
        auto e = NewEffect(fields);
        e->SetInstanceData(block);
        Picture out;
        for (int frame : {0, 1, 3}) {
            try {
                e->Render(frame, out);
            } catch (const EffectFailed& failed) {
                Explain(failed);
                // Refusing damaged data is an answer; crashing on it is not.
            }
        }
    }
    return 0;
}
