/*
 * Loads project files into Project with per-field checks and writes them back. LoadProject parses
 * the whole JSON document and keeps it in doc. It rejects unknown top-level keys, then copies each
 * recognised field into the typed members through Checker, whose errors read "FILE: FIELD:
 * problem". SaveProject copies parameters, and keyframes and instance data when set, back into doc
 * so that other fields survive, then replaces the file through a temporary file and a rename. The
 * instance-data converters form a pair: text round-trips as a string plus a terminating zero,
 * anything else as hex.
 */
#include "project.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "error.h"

namespace avxhost {

namespace {

// Holds the file name so that each failure message starts with it; Fail never returns, so callers
// need no value after it.
struct Checker {
    std::string file;
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw Error(file + ": " + field + ": " + problem);
    }
    static std::string TypeOf(const json& j) {
        if (j.is_null()) return "null";
        if (j.is_boolean()) return "a flag";
        if (j.is_number()) return "a number";
        if (j.is_string()) return "a string";
        if (j.is_array()) return "an array";
        return "an object";
    }
    std::string String(const json& j, const std::string& field) const {
        if (!j.is_string()) Fail(field, "expected a string, got " + TypeOf(j));
        return j.get<std::string>();
    }
    // Accepts only whole numbers in lo..hi: 2.0 passes as 2, 2.5 fails as not whole, and 5 against
    // 0..2 fails naming the range.
    int Int(const json& j, const std::string& field, int lo, int hi) const {
        if (!j.is_number() || std::floor(j.get<double>()) != j.get<double>())
            Fail(field, "expected a whole number, got " + TypeOf(j) + (j.is_number() ? " " + j.dump() : ""));
        double v = j.get<double>();
        if (v < lo || v > hi)
            Fail(field, "expected " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + j.dump());
        return static_cast<int>(v);
    }
};

// Every key allowed at the top level; any other key fails the load, which catches misspelled field
// names.
const char* const kTopLevel[] = {"effect", "model", "inputs", "output", "video", "keyframes",
                                 "parameters", "instance_data", "host"};

}  // namespace

Rational ParseRate(const json& j, const std::string& field) {
    Rational r;
    if (j.is_number()) {
        double v = j.get<double>();
        if (!(v > 0 && v < 1000)) throw Error(field + ": frame rate " + j.dump() + " is not a rate");
        // Whole rates stay whole; 29.97 and friends become their NTSC fractions.
        if (std::fabs(v - std::round(v)) < 1e-9) return {static_cast<int>(std::lround(v)), 1};
        // Otherwise the rate is tried as an NTSC fraction: 29.97 * 1.001 = 29.99997, within 0.01
        // of 30, gives 30000/1001, and 23.976 gives 24000/1001.
        if (std::fabs(v * 1001 / 1000 - std::round(v * 1001 / 1000)) < 0.01)
            return {static_cast<int>(std::lround(v * 1001 / 1000)) * 1000, 1001};
        // Anything else is kept to thousandths: 12.5 * 1.001 = 12.5125 is far from a whole number,
        // so it becomes 12500/1000.
        return {static_cast<int>(std::lround(v * 1000)), 1000};
    }
    if (!j.is_string()) throw Error(field + ": expected a rate such as \"30000/1001\" or 25");
    std::string s = j.get<std::string>();
    int num = 0, den = 1;
    char slash = 0, extra = 0;
    // "30000/1001" scans three items with slash '/', and "25" scans one. Trailing text such as
    // "25x" or "30/1x" adds an item, making n 2 or 4, so the string is rejected.
    int n = std::sscanf(s.c_str(), "%d%c%d%c", &num, &slash, &den, &extra);
    if (!((n == 1) || (n == 3 && slash == '/')) || num <= 0 || den <= 0)
        throw Error(field + ": \"" + s + "\" is not a rate such as \"30000/1001\" or \"25\"");
    r.num = num;
    r.den = n == 1 ? 1 : den;
    return r;
}

std::vector<uint8_t> InstanceDataFromJson(const json& j, const std::string& field) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // A string keeps its bytes and gains one terminating zero, which InstanceDataToJson strips
        // again when writing.
        std::vector<uint8_t> bytes(s.begin(), s.end());
        bytes.push_back(0);
        return bytes;
    }
    if (j.is_object() && j.size() == 1 && j.contains("hex") && j["hex"].is_string()) {
        std::string hex = j["hex"].get<std::string>();
        // Each byte needs two digits, so "abc" is refused.
        if (hex.size() % 2 != 0) throw Error(field + ".hex: an odd number of hex digits");
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < hex.size(); i += 2) {
            unsigned v = 0;
            // %2x also succeeds on a pair such as "a " or " a", so both characters are also
            // checked to be hex digits.
            if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &v) != 1 ||
                !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
                throw Error(field + ".hex: \"" + hex.substr(i, 2) + "\" is not a hex byte");
            bytes.push_back(static_cast<uint8_t>(v));
        }
        return bytes;
    }
    throw Error(field + ": expected a string or {\"hex\": \"...\"}");
}

json InstanceDataToJson(const std::vector<uint8_t>& data) {
    // Text with one terminating zero and no other control bytes reads best as a string.
    bool text = !data.empty() && data.back() == 0;
    for (size_t i = 0; text && i + 1 < data.size(); i++)
        text = data[i] >= 0x20 && data[i] < 0x7f;
    if (text) return std::string(data.begin(), data.end() - 1);
    std::string hex;
    char buf[3];
    for (uint8_t b : data) {
        // Two lowercase digits per byte, which InstanceDataFromJson reads back.
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    return json{{"hex", hex}};
}

Project LoadProject(const std::string& path) {
    Checker c{path};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read project " + path + ": " + std::strerror(errno));
    Project p;
    p.path = path;
    try {
        // ordered_json keeps key order, so writing back keeps the file's order of keys.
        p.doc = json::parse(in);
    } catch (const json::exception& e) {  // syntax, and numbers too large for any type
        throw Error(path + ": not a valid JSON project (" + std::string(e.what()) + ")");
    }
    const json& d = p.doc;
    if (!d.is_object()) c.Fail("(top level)", "expected an object");
    // Runs before any field is read, so an unknown key is reported ahead of problems in known
    // fields.
    for (const auto& item : d.items()) {
        bool known = false;
        for (const char* k : kTopLevel) known = known || item.key() == k;
        if (!known) c.Fail(item.key(), "unknown field");
    }
    if (!d.contains("effect")) c.Fail("effect", "missing: name the effect, e.g. \"Tempix\"");
    p.effect = c.String(d["effect"], "effect");
    if (d.contains("model")) p.model = c.Int(d["model"], "model", 0, 1000);
    if (d.contains("inputs")) {
        if (!d["inputs"].is_object()) c.Fail("inputs", "expected an object of input key to media");
        // Entries keep their file order and their keys as written; matching keys to the effect's
        // inputs is left to opening the session.
        for (const auto& item : d["inputs"].items())
            p.inputs.emplace_back(item.key(), c.String(item.value(), "inputs." + item.key()));
    }
    if (d.contains("output")) p.output = c.String(d["output"], "output");
    if (d.contains("video")) {
        const json& v = d["video"];
        if (!v.is_object()) c.Fail("video", "expected an object");
        for (const auto& item : v.items()) {
            const std::string f = "video." + item.key();
            if (item.key() == "type") p.videoType = c.Int(item.value(), f, 0, 2);
            else if (item.key() == "field_mode") p.fieldMode = c.Int(item.value(), f, 0, 2);
            else if (item.key() == "dominance") p.dominance = c.Int(item.value(), f, 0, 1);
            else if (item.key() == "length") p.length = c.Int(item.value(), f, 1, 100000000);
            else if (item.key() == "rate") p.rate = ParseRate(item.value(), path + ": " + f);
            else c.Fail(f, "unknown field (type, field_mode, dominance, rate, length)");
        }
    }
    if (d.contains("keyframes")) {
        const json& k = d["keyframes"];
        if (!k.is_array()) c.Fail("keyframes", "expected an array of times from 0 to 1");
        std::vector<double> times;
        for (size_t i = 0; i < k.size(); i++) {
            const std::string f = "keyframes[" + std::to_string(i) + "]";
            if (!k[i].is_number()) c.Fail(f, "expected a number, got " + Checker::TypeOf(k[i]));
            double t = k[i].get<double>();
            if (!(t >= 0.0 && t <= 1.0)) c.Fail(f, "time " + k[i].dump() + " is not within 0 to 1");
            times.push_back(t);
        }
        p.keyframes = times;
    }
    if (d.contains("parameters")) {
        if (!d["parameters"].is_object()) c.Fail("parameters", "expected an object of key to value");
        // Only the shape is checked here; each value is checked against its parameter when the
        // session is opened.
        p.parameters = d["parameters"];
    }
    // A null instance_data counts as absent.
    if (d.contains("instance_data") && !d["instance_data"].is_null())
        p.instanceData = InstanceDataFromJson(d["instance_data"], path + ": instance_data");
    if (d.contains("host")) {
        const json& h = d["host"];
        if (!h.is_object()) c.Fail("host", "expected an object");
        for (const auto& item : h.items()) {
            if (item.key() == "description") {
                const json& s = item.value();
                // Exactly four entries, each of which must be a string.
                if (!s.is_array() || s.size() != 4) c.Fail("host.description", "expected 4 strings");
                std::array<std::string, 4> strings;
                for (size_t i = 0; i < 4; i++)
                    strings[i] = c.String(s[i], "host.description[" + std::to_string(i) + "]");
                p.description = strings;
            } else if (item.key() == "instance_type") {
                p.instanceType = c.Int(item.value(), "host.instance_type", -1000, 1000);
            } else {
                c.Fail("host." + item.key(), "unknown field (description, instance_type)");
            }
        }
    }
    return p;
}

void SaveProject(Project& p) {
    // A project built from the command line has no path and cannot be saved.
    if (p.path.empty()) throw Error("this project has no file to write back to");
    json& d = p.doc;
    // Parameters are always written, replacing what the file held; keyframes and instance data are
    // written only when set, so an absent field stays absent.
    d["parameters"] = p.parameters;
    if (p.keyframes) d["keyframes"] = *p.keyframes;
    if (p.instanceData) d["instance_data"] = InstanceDataToJson(*p.instanceData);
    const std::string text = d.dump(2) + "\n";

    // Same folder, so the rename cannot cross file systems; the old file stays
    // whole until the new one is complete.
    std::string tmp = p.path + ".tmp-" + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) throw Error("cannot write project " + p.path + ": " + std::strerror(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each call runs even after an earlier failure because it comes before the &&, so fclose is
    // never skipped.
    ok = std::fflush(f) == 0 && ok;
    // fsync puts the data on disk before the rename makes it the project.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // On any failure the temporary file is removed and the old project stays as it was.
    if (!ok || std::rename(tmp.c_str(), p.path.c_str()) != 0) {
        // errno is saved first because remove may change it.
        int err = errno;
        std::remove(tmp.c_str());
        throw Error("cannot write project " + p.path + ": " + std::strerror(err));
    }
}

}  // namespace avxhost
