// A --set value against each parameter kind: the text is read as the command
// line reads it and then checked as a project's value would be. Errors are
// expected; anything but avxhost::Error escaping is a fault.
#include <string>

#include "error.h"
#include "fuzz_target.h"
#include "values.h"

using namespace avxhost;

namespace {

ParamInfo Param(int kind) {
    ParamInfo p;
    p.kind = kind;
    p.label = p.key = p.address = "value";
    switch (kind) {
    case avxKindNumber: p.minimum = -100; p.maximum = 1000; p.size = 8; p.defaultValue = Value::Number(0); break;
    case avxKindList:
        p.items = {"Interlaced", "Progressive", "3:2", "Auto"};
        p.size = 4;
        p.defaultValue = Value::List(0);
        break;
    case avxKindBoolean: p.size = 1; p.defaultValue = Value::Flag(false); break;
    case avxKindString: p.size = 32; p.defaultValue = Value::String(""); break;
    case avxKindColorRGB: p.size = 24; p.defaultValue = Value::Colour(0, 0, 0); break;
    case avxKindRect2D: p.size = 32; p.defaultValue = Value::Rect(0, 0, 1, 1); break;
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int kinds[] = {avxKindNumber, avxKindList, avxKindBoolean,
                                avxKindString, avxKindColorRGB, avxKindRect2D};
    const ParamInfo p = Param(kinds[data[0] % 6]);
    const size_t keys = 1 + (data[0] / 6) % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        json j = JsonFromText(p, text);
        std::vector<Value> values = SettingFromJson(p, j, keys, "--set");
        // What was accepted must write back as a project holds it.
        SettingToJson(p, values);
    } catch (const Error&) {
    }
    return 0;
}
