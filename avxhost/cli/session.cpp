#include "session.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "host_description.h"
#include "plugin_path.h"
#include "reader.h"
#include "values.h"

namespace avxhost {

namespace {

std::string Where(const Project& p, const std::string& field) {
    return p.path.empty() ? field : p.path + ": " + field;
}

// Inputs named in the project go to their inputs; unnamed ones fill the
// effect's required inputs in order, then the optional ones.
std::vector<std::pair<int, std::string>> AssignInputs(const Project& p, const Effect& e) {
    std::vector<std::pair<int, std::string>> assigned;
    std::vector<bool> used(e.Inputs().size(), false);
    auto slot = [&](int index) {
        for (size_t i = 0; i < e.Inputs().size(); i++)
            if (e.Inputs()[i].index == index) return i;
        return e.Inputs().size();
    };
    for (const auto& [key, media] : p.inputs) {
        if (key.empty()) continue;
        int index;
        try {
            index = e.InputIndex(key);
        } catch (const Error& err) {
            throw Error(Where(p, "inputs." + key) + ": " + err.what());
        }
        if (used[slot(index)]) throw Error(Where(p, "inputs." + key) + ": input given twice");
        used[slot(index)] = true;
        assigned.emplace_back(index, media);
    }
    for (const auto& [key, media] : p.inputs) {
        if (!key.empty()) continue;
        size_t pick = e.Inputs().size();
        for (bool required : {true, false})
            for (size_t i = 0; i < e.Inputs().size() && pick == e.Inputs().size(); i++)
                if (!used[i] && e.Inputs()[i].required == required) pick = i;
        if (pick == e.Inputs().size())
            throw Error("more clips than " + e.Identity().name + " has inputs (" +
                        std::to_string(e.Inputs().size()) + ")");
        used[pick] = true;
        assigned.emplace_back(e.Inputs()[pick].index, media);
    }
    for (size_t i = 0; i < e.Inputs().size(); i++)
        if (e.Inputs()[i].required && !used[i])
            throw Error(Where(p, "inputs") + ": " + e.Identity().name + " needs a clip on input \"" +
                        e.Inputs()[i].key + "\"");
    return assigned;
}

}  // namespace

std::unique_ptr<Session> OpenSession(Project project, const Overrides& o) {
    auto s = std::make_unique<Session>();
    s->project = std::move(project);
    Project& p = s->project;
    auto plugin = Plugin::Load(FindPlugin(p.effect));
    if (p.model >= plugin->ModelCount())
        throw Error(Where(p, "model") + ": " + p.effect + " has " + std::to_string(plugin->ModelCount()) +
                    " model(s), numbered from 0");
    // The host describes itself before the effect is made: effects may read
    // the description while their instance is constructed.
    if (p.description) SetGlobalHostDescription(*p.description);
    s->effect = std::make_unique<Effect>(plugin, p.model);
    Effect& e = *s->effect;

    // Clips: the first required input sets the size the others are scaled to.
    auto assigned = AssignInputs(p, e);
    std::stable_sort(assigned.begin(), assigned.end(), [&](const auto& a, const auto& b) {
        auto required = [&](int index) {
            for (const auto& in : e.Inputs())
                if (in.index == index) return in.required;
            return false;
        };
        return required(a.first) && !required(b.first);
    });
    std::shared_ptr<Clip> main;
    // What the project says of the material beats what the source says.
    const std::optional<int> videoType = o.videoType ? o.videoType : p.videoType;
    const std::optional<int> dominance = o.dominance ? o.dominance : p.dominance;
    // Inputs that name the same media share one clip, so it is decoded once
    // (a patch taken from the same footage, say). Every input asks for the
    // same field order and the first one's size, which such a clip has.
    std::vector<std::pair<std::string, std::shared_ptr<Clip>>> opened;
    for (const auto& [index, media] : assigned) {
        OpenOptions options;
        if (videoType) options.fieldOrder = *videoType == avxVideoProgressive ? -1 : dominance.value_or(avxFieldOdd);
        if (main) {
            options.width = main->Width();
            options.height = main->Height();
        }
        std::shared_ptr<Clip> clip;
        for (const auto& [name, c] : opened)
            if (name == media) clip = c;
        if (!clip) {
            clip = OpenClip(media, options);
            opened.emplace_back(media, clip);
        }
        if (!main) main = clip;
        e.AttachClip(index, clip);
    }

    // The timeline: what the project says, else what the main clip says.
    Timeline t;
    if (main) {
        bool interlaced = main->FieldOrder() >= 0;
        t.videoType = interlaced ? (main->Height() == 576 || main->Height() == 608 ? avxVideo625 : avxVideo525)
                                 : avxVideoProgressive;
        t.dominance = interlaced ? main->FieldOrder() : avxFieldOdd;
    }
    if (p.videoType) t.videoType = *p.videoType;
    if (o.videoType) t.videoType = *o.videoType;
    t.fieldMode = t.videoType == avxVideoProgressive ? avxFieldModeFrames : avxFieldModeFields;
    if (p.fieldMode) t.fieldMode = *p.fieldMode;
    if (o.fieldMode) t.fieldMode = *o.fieldMode;
    if (p.dominance) t.dominance = *p.dominance;
    if (o.dominance) t.dominance = *o.dominance;
    if (p.rate) t.rate = *p.rate;
    if (p.length) t.length = *p.length;
    if (p.instanceType) t.instanceType = *p.instanceType;
    e.SetTimeline(t);
    s->timeline = e.ResolvedTimeline();

    // Keyframes, then the values on them.
    if (!o.keys.empty()) p.keyframes = o.keys;
    if (p.keyframes) {
        try {
            e.SetKeyframes(*p.keyframes);
        } catch (const Error& err) {
            throw Error(Where(p, "keyframes") + ": " + err.what());
        }
    }
    json values = p.parameters;
    for (const auto& set : o.sets) {
        auto [key, text] = SplitAssignment(set, "--set");
        values[key] = JsonFromText(e.Parameter(key), text);
    }
    const size_t keys = e.Keyframes().size();
    for (const auto& item : values.items()) {
        const std::string field = Where(p, "parameters." + item.key());
        const ParamInfo* info = nullptr;
        try {
            info = &e.Parameter(item.key());
        } catch (const Error& err) {
            throw Error(field + ": " + err.what());
        }
        std::vector<Value> v = SettingFromJson(*info, item.value(), keys, field);
        try {
            if (v.size() == 1) e.SetValue(item.key(), v[0]);
            else
                for (size_t k = 0; k < v.size(); k++) e.SetValueAt(item.key(), static_cast<int>(k), v[k]);
        } catch (const Error& err) {
            throw Error(field + ": " + err.what());
        }
    }
    if (p.instanceData) e.SetInstanceData(*p.instanceData);
    // The effect's console lines go to standard error unless a command says otherwise.
    e.SetConsoleSink([](const std::string& line) {
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    });
    return s;
}

Picture Park(Session& s, int frame, std::optional<int> field) {
    const Timeline& t = s.timeline;
    Picture shown;
    s.effect->Render(frame, shown);
    s.effect->SetCurrentFrame(frame, field ? *field : (t.fieldMode == avxFieldModeFields ? t.dominance : avxFieldBoth));
    return shown;
}

bool WriteBack(Session& s) {
    Project& p = s.project;
    Effect& e = *s.effect;
    const Project before = p;
    json params = json::object();
    // Parameters the project named keep their place; others join when they
    // are no longer at their default.
    for (const auto& item : p.parameters.items()) params[e.Parameter(item.key()).address] = nullptr;
    for (const auto& info : e.Parameters()) {
        if (info.kind == avxKindGroup) continue;
        std::vector<Value> perKey;
        for (size_t k = 0; k < e.Keyframes().size(); k++)
            perKey.push_back(e.GetValueAt(info.address, static_cast<int>(k)));
        if (perKey.empty()) perKey.push_back(e.GetValue(info.address, 0.0));
        bool atDefault = true;
        for (const auto& v : perKey) atDefault = atDefault && v == info.defaultValue;
        if (!params.contains(info.address) && atDefault) continue;
        params[info.address] = SettingToJson(info, perKey);
    }
    p.parameters = params;
    if (e.HasInstanceData()) p.instanceData = e.InstanceData();
    // Keyed values only read right beside the key times they belong to.
    bool keyed = false;
    for (const auto& item : params.items()) keyed = keyed || e.IsKeyed(item.key());
    if (p.keyframes || keyed || e.Keyframes() != std::vector<double>{0.0, 1.0}) p.keyframes = e.Keyframes();
    if (p.parameters == before.parameters && p.instanceData == before.instanceData &&
        p.keyframes == before.keyframes)
        return false;
    SaveProject(p);
    return true;
}

}  // namespace avxhost
