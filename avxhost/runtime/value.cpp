// Parameter values: construction, comparison, storage fields and text forms.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host_state.h"

namespace avxhost {

// Each constructor starts from a default Value and fills only its own slots. Unused slots and the
// text keep their defaults, and operator== compares those too.
Value Value::Number(double x) {
    Value v;
    v.kind = avxKindNumber;
    v.v[0] = x;
    return v;
}
Value Value::List(int index) {
    Value v;
    v.kind = avxKindList;
    v.v[0] = index;
    return v;
}
Value Value::Flag(bool on) {
    Value v;
    v.kind = avxKindBoolean;
    // A flag is stored as 1 or 0.
    v.v[0] = on ? 1 : 0;
    return v;
}
Value Value::String(const std::string& s) {
    Value v;
    v.kind = avxKindString;
    v.text = s;
    return v;
}
Value Value::Colour(double r, double g, double b) {
    Value v;
    v.kind = avxKindColorRGB;
    v.v[0] = r;
    v.v[1] = g;
    v.v[2] = b;
    return v;
}
Value Value::Rect(double x1, double y1, double x2, double y2) {
    Value v;
    v.kind = avxKindRect2D;
    v.v[0] = x1;
    v.v[1] = y1;
    v.v[2] = x2;
    v.v[3] = y2;
    return v;
}

// Equality needs the same kind, the same text and all four slots equal, so a Number and a List
// that share v[0] still differ by kind.
bool Value::operator==(const Value& o) const {
    if (kind != o.kind || text != o.text) return false;
    for (int i = 0; i < 4; i++)
        if (v[i] != o.v[i]) return false;
    return true;
}

// %.10g keeps ten significant digits: 0.1 prints as 0.1 and 1e20 as 1e+20.
static std::string Num(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", x);
    return buf;
}

std::string Value::Describe(const std::vector<std::string>& items) const {
    switch (kind) {
        // A list shows the item's text when the index is in range and the number otherwise: with
        // {"Low", "High"}, index 1 gives High and index 5 gives 5.
        case avxKindList: {
            int i = static_cast<int>(v[0]);
            if (i >= 0 && i < static_cast<int>(items.size())) return items[i];
            return Num(v[0]);
        }
        case avxKindBoolean:
        case avxKindGroupEnable:
            return v[0] != 0 ? "true" : "false";
        case avxKindString:
            return "\"" + text + "\"";
        case avxKindColorRGB:
            return "[" + Num(v[0]) + ", " + Num(v[1]) + ", " + Num(v[2]) + "]";
        case avxKindRect2D:
            return "[" + Num(v[0]) + ", " + Num(v[1]) + ", " + Num(v[2]) + ", " + Num(v[3]) + "]";
        // A group carries no value, so it describes as an empty string.
        case avxKindGroup:
            return "";
        default:
            return Num(v[0]);
    }
}

// The kind a value of this parameter carries: a group switch is a flag.
static int ValueKind(int kind) { return kind == avxKindGroupEnable ? avxKindBoolean : kind; }

// Sizes are in bytes. A number is an 8-byte double or a 4-byte int32, and a boolean is 1 or 4
// bytes. A colour is three doubles (24) and a rectangle four (32). A string needs at least one
// byte for its terminator, and unknown kinds accept any size.
bool StorageSizeFits(int kind, int size) {
    switch (kind) {
        case avxKindNumber: return size == 8 || size == 4;
        case avxKindList: return size == 4;
        case avxKindBoolean:
        case avxKindGroupEnable: return size == 1 || size == 4;
        case avxKindString: return size >= 1;
        case avxKindColorRGB: return size == 24;
        case avxKindRect2D: return size == 32;
        default: return true;
    }
}

// The size picks the layout the same way StorageSizeFits allows. Null storage gives a default
// value of the parameter's value kind, so a group switch reads as a false flag.
Value ReadStorage(const avxParamData& p) {
    Value v;
    v.kind = ValueKind(p.kind);
    if (p.storage == nullptr) return v;
    const auto* s = static_cast<const uint8_t*>(p.storage);
    switch (p.kind) {
        case avxKindNumber:
            // Any number size other than 8 is read as an int32.
            if (p.size == 8) {
                std::memcpy(&v.v[0], s, 8);
            } else {
                int32_t i;
                std::memcpy(&i, s, 4);
                v.v[0] = i;
            }
            break;
        case avxKindList: {
            int32_t i;
            std::memcpy(&i, s, 4);
            v.v[0] = i;
            break;
        }
        case avxKindBoolean:
        case avxKindGroupEnable:
            if (p.size == 4) {
                int32_t i;
                std::memcpy(&i, s, 4);
                v.v[0] = i != 0;
            } else {
                v.v[0] = s[0] != 0;
            }
            break;
        case avxKindString:
            // strnlen stops the read at `size` bytes, so an unterminated buffer is still read only
            // within its field.
            v.text.assign(reinterpret_cast<const char*>(s), strnlen(reinterpret_cast<const char*>(s), p.size));
            break;
        case avxKindColorRGB:
            std::memcpy(v.v, s, 24);
            break;
        case avxKindRect2D:
            std::memcpy(v.v, s, 32);
            break;
        default:
            break;
    }
    return v;
}

// Mirrors ReadStorage; with null storage nothing is written.
void WriteStorageField(const avxParamData& p, const Value& v) {
    if (p.storage == nullptr) return;
    auto* s = static_cast<uint8_t*>(p.storage);
    switch (p.kind) {
        case avxKindNumber:
            if (p.size == 8) {
                std::memcpy(s, &v.v[0], 8);
            } else {
                // Integer fields take the nearest whole value of an interpolated number.
                int32_t i = static_cast<int32_t>(std::lround(v.v[0]));
                std::memcpy(s, &i, 4);
            }
            break;
        case avxKindList: {
            // A list index is truncated rather than rounded, unlike an integer number field: 2.7
            // is stored as 2 here, but as 3 in a number field.
            int32_t i = static_cast<int32_t>(v.v[0]);
            std::memcpy(s, &i, 4);
            break;
        }
        case avxKindBoolean:
        case avxKindGroupEnable:
            if (p.size == 4) {
                int32_t i = v.v[0] != 0;
                std::memcpy(s, &i, 4);
            } else {
                s[0] = v.v[0] != 0;
            }
            break;
        case avxKindString: {
            // Text longer than size - 1 is cut, and the field is always terminated, so a field of
            // 8 bytes keeps at most 7 characters.
            size_t n = std::min(v.text.size(), static_cast<size_t>(p.size - 1));
            std::memcpy(s, v.text.data(), n);
            s[n] = 0;
            break;
        }
        case avxKindColorRGB:
            std::memcpy(s, v.v, 24);
            break;
        case avxKindRect2D:
            std::memcpy(s, v.v, 32);
            break;
        default:
            break;
    }
}

}  // namespace avxhost
