/*
 * Converts parameter values between JSON, command-line text and Value, guided by each parameter's
 * ParamInfo kind. A setting is either one value or an array with one value per keyframe.
 * SettingFromJson tells the two apart and ValueFromJson checks and converts each value, while
 * SettingToJson and ValueToJson go back, collapsing equal per-key values into one. JsonFromText
 * turns the value text of an assignment into JSON, and each failure throws Error prefixed by the
 * field name.
 */
#include "values.h"

#include <cmath>
#include <strings.h>

namespace avxhost {

namespace {

const char* KindWord(int kind) {
    switch (kind) {
        case avxKindNumber: return "a number";
        case avxKindList: return "a list entry (its index or its text)";
        case avxKindBoolean:
        case avxKindGroupEnable: return "true or false";
        case avxKindString: return "a string";
        case avxKindColorRGB: return "a colour [r, g, b] in 0..1";
        case avxKindRect2D: return "a rectangle [x1, y1, x2, y2]";
        default: return "no value (it is a group)";
    }
}

// Never returns; the message names the parameter, the kind it takes and the value given.
[[noreturn]] void Wrong(const ParamInfo& p, const json& j, const std::string& field) {
    // A value typed on a command line need not be UTF-8; the message shows
    // such bytes replaced rather than failing to be written.
    throw Error(field + ": \"" + p.address + "\" takes " + KindWord(p.kind) + ", not " +
                j.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Requires an array of exactly n numbers: [1, 0, 0] is a colour, while [1, 0] or [1, "0", 0]
// fails.
std::vector<double> Numbers(const ParamInfo& p, const json& j, size_t n, const std::string& field) {
    if (!j.is_array() || j.size() != n) Wrong(p, j, field);
    std::vector<double> v;
    for (const auto& x : j) {
        if (!x.is_number()) Wrong(p, j, field);
        v.push_back(x.get<double>());
    }
    return v;
}

// Colours and rectangles are arrays themselves, so for them only an array of arrays is
// per-keyframe: [1,0,0] is one colour, [[1,0,0],[0,0,1]] is two. For any other kind, any array is
// per-keyframe.
bool IsOneValue(const ParamInfo& p, const json& j) {
    if (p.kind == avxKindColorRGB || p.kind == avxKindRect2D)
        return !(j.is_array() && !j.empty() && j[0].is_array());
    return !j.is_array();
}

}  // namespace

Value ValueFromJson(const ParamInfo& p, const json& j, const std::string& field) {
    switch (p.kind) {
        case avxKindNumber:
            if (!j.is_number()) Wrong(p, j, field);
            return Value::Number(j.get<double>());
        case avxKindList: {
            // An entry may be given by index, which must be whole and within the entries.
            if (j.is_number()) {
                double i = j.get<double>();
                if (i != std::floor(i)) Wrong(p, j, field);
                if (!(i >= 0 && i < static_cast<double>(p.items.size())))
                    throw Error(field + ": \"" + p.address + "\" has no entry " + j.dump() + " (entries 0 to " +
                                std::to_string(static_cast<int>(p.items.size()) - 1) + ")");
                return Value::List(static_cast<int>(i));
            }
            if (!j.is_string()) Wrong(p, j, field);
            std::string s = j.get<std::string>();
            // Exact text wins first, and case is ignored only after that, so among entries
            // differing only in case the exact one is chosen.
            for (size_t i = 0; i < p.items.size(); i++)
                if (p.items[i] == s) return Value::List(static_cast<int>(i));
            for (size_t i = 0; i < p.items.size(); i++)
                if (strcasecmp(p.items[i].c_str(), s.c_str()) == 0) return Value::List(static_cast<int>(i));
            std::string known;
            for (const auto& item : p.items) known += (known.empty() ? "\"" : ", \"") + item + "\"";
            throw Error(field + ": \"" + p.address + "\" has no entry \"" + s + "\" (entries: " + known + ")");
        }
        case avxKindBoolean:
        case avxKindGroupEnable:
            if (j.is_boolean()) return Value::Flag(j.get<bool>());
            // 0 and 1 are accepted as flags; any other number fails.
            if (j.is_number() && (j.get<double>() == 0 || j.get<double>() == 1))
                return Value::Flag(j.get<double>() != 0);
            // Wrong never returns, so control does not fall into the string case.
            Wrong(p, j, field);
        case avxKindString:
            if (!j.is_string()) Wrong(p, j, field);
            return Value::String(j.get<std::string>());
        case avxKindColorRGB: {
            auto v = Numbers(p, j, 3, field);
            return Value::Colour(v[0], v[1], v[2]);
        }
        case avxKindRect2D: {
            auto v = Numbers(p, j, 4, field);
            return Value::Rect(v[0], v[1], v[2], v[3]);
        }
        default:
            Wrong(p, j, field);
    }
}

std::vector<Value> SettingFromJson(const ParamInfo& p, const json& j, size_t keys,
                                   const std::string& field) {
    if (IsOneValue(p, j)) return {ValueFromJson(p, j, field)};
    // For example, three keyframes and [1, 2] fails with "2 values for 3 keyframes".
    if (j.size() != keys)
        throw Error(field + ": " + std::to_string(j.size()) + " values for " + std::to_string(keys) +
                    " keyframes (give one value, or one per keyframe)");
    std::vector<Value> values;
    for (size_t i = 0; i < j.size(); i++)
        values.push_back(ValueFromJson(p, j[i], field + "[" + std::to_string(i) + "]"));
    return values;
}

json ValueToJson(const ParamInfo& p, const Value& v) {
    switch (p.kind) {
        case avxKindNumber:
            // Whole numbers below 1e15 in size are written as integers, so 5.0 saves as 5; the
            // limit keeps the cast within long long.
            if (v.v[0] == std::floor(v.v[0]) && std::fabs(v.v[0]) < 1e15)
                return static_cast<long long>(v.v[0]);
            return v.v[0];
        case avxKindList: {
            int i = static_cast<int>(v.v[0]);
            // An index with no matching entry is written as the bare number.
            if (i >= 0 && i < static_cast<int>(p.items.size())) return p.items[i];
            return i;
        }
        case avxKindBoolean:
        case avxKindGroupEnable: return v.v[0] != 0;
        case avxKindString: return v.text;
        case avxKindColorRGB: return json::array({v.v[0], v.v[1], v.v[2]});
        case avxKindRect2D: return json::array({v.v[0], v.v[1], v.v[2], v.v[3]});
        default: return nullptr;
    }
}

json SettingToJson(const ParamInfo& p, const std::vector<Value>& perKey) {
    if (perKey.empty()) return nullptr;
    bool same = true;
    // Equal values on every keyframe collapse to one value, which SettingFromJson reads back as a
    // single value.
    for (const auto& v : perKey) same = same && v == perKey.front();
    if (same) return ValueToJson(p, perKey.front());
    json a = json::array();
    for (const auto& v : perKey) a.push_back(ValueToJson(p, v));
    return a;
}

json JsonFromText(const ParamInfo& p, const std::string& text) {
    // Invalid JSON marks the result discarded instead of throwing.
    json parsed = json::parse(text, nullptr, false);
    bool isJson = !parsed.is_discarded();
    if (p.kind == avxKindString) {
        // A string is taken as typed, unless it is written as JSON.
        if (isJson && (parsed.is_string() || parsed.is_array())) return parsed;
        return text;
    }
    if (isJson) return parsed;
    // Plain text without commas, such as an entry's name, passes through unchanged for
    // ValueFromJson to match.
    if (text.find(',') == std::string::npos) return text;
    json a = json::array();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        json one = json::parse(piece, nullptr, false);
        // Comma-separated text becomes an array, with each piece taken as JSON where it parses:
        // 1,0.5,0 gives [1, 0.5, 0], while red,blue gives two strings.
        a.push_back(one.is_discarded() ? json(piece) : one);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return a;
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text, const std::string& what) {
    size_t eq = text.find('=');
    // Splits at the first '=', so the value may itself contain '='; an empty key is refused, but
    // an empty value is allowed.
    if (eq == std::string::npos || eq == 0)
        throw Error(what + " \"" + text + "\": expected KEY=VALUE");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace avxhost
