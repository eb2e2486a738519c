// avxhost info: what an effect library holds, for people and for scripts.
#include <cstdio>
#include <iostream>

#include "commands.h"
#include "plugin_path.h"
#include "project.h"
#include "values.h"

namespace avxhost {

namespace {

// "%g" keeps at most six significant digits and drops trailing zeros, so 1.0 prints as "1" and
// 0.25 as "0.25"; 32 bytes hold any %g form of a double.
std::string Num(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

// The range column. A number gives e.g. "0 to 100 step 0.5, whole", with the step left out when
// the increment is 0 and ", whole" only for number type 1. A list gives its items joined by " | ".
// A string gives its size less one, so size 64 reads "up to 63 characters". Any other kind gives
// an empty string.
std::string Range(const ParamInfo& p) {
    if (p.kind == avxKindNumber) {
        std::string r = Num(p.minimum) + " to " + Num(p.maximum);
        if (p.increment != 0) r += " step " + Num(p.increment);
        return r + (p.numberType == 1 ? ", whole" : "");
    }
    if (p.kind == avxKindList) {
        std::string r;
        for (size_t i = 0; i < p.items.size(); i++) r += (i ? " | " : "") + p.items[i];
        return r;
    }
    if (p.kind == avxKindString) return "up to " + std::to_string(p.size - 1) + " characters";
    return "";
}

// Keys common to every kind are always written; the number, list and string keys appear only for
// their kind. A group's default is JSON null, so its defaultValue is never passed to ValueToJson.
json ParamJson(const ParamInfo& p) {
    json j = json::object();
    j["label"] = p.label;
    j["key"] = p.key;
    j["address"] = p.address;
    j["kind"] = KindName(p.kind);
    j["group"] = p.group;
    j["size"] = p.size;
    if (p.kind == avxKindNumber) {
        j["minimum"] = p.minimum;
        j["maximum"] = p.maximum;
        j["increment"] = p.increment;
        j["number_type"] = p.numberType;
        j["widget"] = p.widget;
    }
    if (p.kind == avxKindList) {
        j["items"] = p.items;
        j["list_type"] = p.listType;
    }
    if (p.kind == avxKindString) j["string_type"] = p.stringType;
    j["flag"] = p.flag;
    j["default"] = p.kind == avxKindGroup ? json(nullptr) : ValueToJson(p, p.defaultValue);
    j["hidden"] = p.hidden;
    return j;
}

// Header lines for identity, formats, inputs, outputs and windows, then one row per parameter
// numbered from 1 by n.
void PrintTable(const Effect& e, int index, int count) {
    const auto& id = e.Identity();
    std::printf("%s  (model %d of %d)\n", id.name.c_str(), index, count);
    std::printf("  version %g, vendor %s, category %s, type %d\n", id.version, id.vendor.c_str(),
                id.category.c_str(), id.type);
    for (const auto& f : e.Formats())
        std::printf("  format: colour space %d, %d bits, image format %d\n", f.colorspace, f.bits,
                    f.imageFormat);
    for (const auto& in : e.Inputs())
        std::printf("  input %d: \"%s\" (key %s%s)\n", in.index, in.label.c_str(), in.key.c_str(),
                    in.required ? "" : ", optional");
    for (const auto& out : e.Outputs())
        std::printf("  output %d: \"%s\" (key %s)\n", out.index, out.label.c_str(), out.key.c_str());
    std::printf("  window: %s   overlay: %s\n", e.HasUI() ? "yes" : "no", e.HasOverlay() ? "yes" : "no");
    std::printf("  parameters:\n");
    std::printf("    %-3s %-24s %-18s %-12s %-40s %s\n", "#", "label", "key", "kind", "range", "default");
    int n = 0;
    for (const auto& p : e.Parameters()) {
        // A parameter that belongs to a group is indented two spaces under it, while the group's
        // own row is not.
        std::string label = (p.group.empty() || p.kind == avxKindGroup ? "" : "  ") + p.label;
        // The default as compact JSON text, e.g. 0.5 or "abc"; groups show nothing.
        std::string def = p.kind == avxKindGroup ? "" : ValueToJson(p, p.defaultValue).dump();
        std::printf("    %-3d %-24s %-18s %-12s %-40s %s%s\n", ++n, label.c_str(), p.address.c_str(),
                    KindName(p.kind), Range(p).c_str(), def.c_str(), p.hidden ? "  (hidden)" : "");
    }
}

}  // namespace

int RunInfo(const InfoOptions& o) {
    std::string path = FindPlugin(o.effect);
    auto plugin = Plugin::Load(path);
    json models = json::array();
    // Counts models whose Effect could not be built; compared with ModelCount at the end, so a
    // library with zero models also returns 1.
    int failures = 0;
    for (int m = 0; m < plugin->ModelCount(); m++) {
        try {
            // Building the Effect may throw Error; it is caught below so that one failing model
            // does not stop the others being listed.
            Effect e(plugin, m);
            if (o.json) {
                const auto& id = e.Identity();
                json j = {{"model", m},       {"name", id.name},         {"vendor", id.vendor},
                          {"category", id.category}, {"version", id.version}, {"type", id.type},
                          {"window", e.HasUI()},     {"overlay", e.HasOverlay()}};
                json inputs = json::array();
                for (const auto& in : e.Inputs())
                    inputs.push_back({{"index", in.index}, {"label", in.label}, {"key", in.key},
                                      {"required", in.required}});
                j["inputs"] = inputs;
                json outputs = json::array();
                for (const auto& out : e.Outputs())
                    outputs.push_back({{"index", out.index}, {"label", out.label}, {"key", out.key}});
                j["outputs"] = outputs;
                json params = json::array();
                for (const auto& p : e.Parameters()) params.push_back(ParamJson(p));
                j["parameters"] = params;
                models.push_back(j);
            } else {
                // A blank line separates each model's table from the one before.
                if (m > 0) std::printf("\n");
                PrintTable(e, m, plugin->ModelCount());
            }
        } catch (const Error& err) {
            failures++;
            // The error entry keeps its model index, so the JSON array still holds one entry per
            // model, in order.
            if (o.json) models.push_back({{"model", m}, {"error", err.what()}});
            else std::printf("%smodel %d: %s\n", m > 0 ? "\n" : "", m, err.what());
        }
    }
    // The JSON goes out only once, after every model has been tried, indented by two spaces.
    if (o.json) std::cout << json{{"file", path}, {"models", models}}.dump(2) << "\n";
    // A library none of whose models can be made is of no use.
    return failures == plugin->ModelCount() ? 1 : 0;
}

}  // namespace avxhost
