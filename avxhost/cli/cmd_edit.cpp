// avxhost edit: a user's edit of one or more parameters, as an editor makes it:
// the effect is parked on a frame and shown, the value is typed in, the effect's
// update callback runs, and what it changed goes back into the project.
#include <cstdio>

#include "commands.h"
#include "session.h"
#include "values.h"

namespace avxhost {

int RunEdit(const EditOptions& o) {
    if (o.sets.empty()) throw Error("edit: nothing to do; give --set KEY=VALUE");
    auto session = OpenSession(LoadProject(o.project));
    Effect& e = *session->effect;
    if (o.at >= static_cast<int>(e.Keyframes().size()))
        throw Error("--at " + std::to_string(o.at) + ": the project has " +
                    std::to_string(e.Keyframes().size()) + " keyframes, numbered from 0");
    Park(*session, o.frame, avxFieldBoth);
    for (const auto& set : o.sets) {
        auto [key, text] = SplitAssignment(set, "--set");
        const ParamInfo& info = e.Parameter(key);
        std::vector<Value> values =
            SettingFromJson(info, JsonFromText(info, text), e.Keyframes().size(), "--set " + key);
        bool changed;
        if (values.size() == 1) {
            changed = e.Edit(key, values[0], o.at);
        } else {
            for (size_t k = 0; k < values.size(); k++) e.SetValueAt(key, static_cast<int>(k), values[k]);
            int at = o.at >= 0 ? o.at : static_cast<int>(values.size()) - 1;
            changed = e.Edit(key, values[static_cast<size_t>(at)], at);
        }
        std::printf("%s: %s set%s%s\n", e.Identity().name.c_str(), info.address.c_str(),
                    o.at >= 0 ? (" at key " + std::to_string(o.at)).c_str() : "",
                    changed ? "; the effect updated its parameters" : "");
    }
    if (WriteBack(*session)) std::printf("wrote %s\n", o.project.c_str());
    else std::printf("%s unchanged\n", o.project.c_str());
    return 0;
}

}  // namespace avxhost
