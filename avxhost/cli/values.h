// Parameter values as projects and the command line write them.
#pragma once

#include <string>
#include <vector>

#include "effect.h"
#include "project.h"

namespace avxhost {

// One value: a number, a list index or entry text, a flag, a string, a colour
// [r, g, b] or a rectangle [x1, y1, x2, y2]. Throws Error naming the field.
Value ValueFromJson(const ParamInfo& p, const json& j, const std::string& field);

// A parameter's setting: one value for every key, or an array of one value per key.
std::vector<Value> SettingFromJson(const ParamInfo& p, const json& j, size_t keys,
                                   const std::string& field);

// The setting as a project writes it: one value when every key holds the same.
json SettingToJson(const ParamInfo& p, const std::vector<Value>& perKey);
json ValueToJson(const ParamInfo& p, const Value& v);

// The text of --set KEY=VALUE as the JSON a project would hold:
// "100", "100,40,100" (keyed), "Progressive", "true", "01:00:00:00", "[0.5,0.5,0.5]".
json JsonFromText(const ParamInfo& p, const std::string& text);

// Splits "KEY=VALUE"; throws Error when there is no '='.
std::pair<std::string, std::string> SplitAssignment(const std::string& text, const std::string& what);

}  // namespace avxhost
