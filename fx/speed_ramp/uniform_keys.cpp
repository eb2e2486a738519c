/*
 * Gives every keyframe of one parameter the same value. MakeKeysUniform copies from an active key
 * when it finds one. Otherwise it calls ByMajority for the parameter's kind, which reads each
 * key's value through that kind's Values adapter, chooses one value and writes it back at every
 * key time. Kinds other than number, list, boolean, group-enable and string are left as they are.
 */
#include "uniform_keys.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The value of one kind of parameter at a time, as something comparable.
template <class T>
struct Values;

// Each specialisation casts the parameter to the class of its kind; the switch in MakeKeysUniform
// decides which one runs.
template <>
struct Values<double> {
    static double Get(avxParameter* p, double t) { return static_cast<avxPNumber*>(p)->GetValue(t); }
    static void Set(avxParameter* p, double t, double v) { static_cast<avxPNumber*>(p)->SetValue(t, v); }
};

template <>
struct Values<int32_t> {
    static int32_t Get(avxParameter* p, double t) { return static_cast<avxPList*>(p)->GetValue(t); }
    static void Set(avxParameter* p, double t, int32_t v) { static_cast<avxPList*>(p)->SetValue(t, v); }
};

template <>
struct Values<bool> {
    static bool Get(avxParameter* p, double t) { return static_cast<avxPBoolean*>(p)->GetValue(t); }
    static void Set(avxParameter* p, double t, bool v) { static_cast<avxPBoolean*>(p)->SetValue(t, v); }
};

template <>
struct Values<std::string> {
    static std::string Get(avxParameter* p, double t) {
        char text[256];
        static_cast<avxPString*>(p)->GetValue(t, text, sizeof text);
        return text;
    }
    static void Set(avxParameter* p, double t, const std::string& v) {
        static_cast<avxPString*>(p)->SetValue(t, v.c_str());
    }
};

bool Same(double a, double b) { return a == b; }
bool Same(int32_t a, int32_t b) { return a == b; }
bool Same(bool a, bool b) { return a == b; }
bool Same(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) == 0; }

template <class T>
void ByMajority(avxParameter* p, double now) {
    const int32_t n = p->GetNumKeys();
    std::vector<double> times;
    for (int32_t i = 0; i < n; i++) {
        avxParamKey* key = p->GetKey(i);
        // Keys with no key object fall back to GetKeyTime, so every index yields a time to read
        // and write at.
        times.push_back(key ? key->GetTime() : p->GetKeyTime(i));
    }
    T winner = Values<T>::Get(p, now);
    if (n > 0) {
        const T first = Values<T>::Get(p, times[0]);
        int32_t equal = 0, differing = 0;
        T firstDiffering = first;
        for (int32_t i = 0; i < n; i++) {
            T v = Values<T>::Get(p, times[i]);
            if (Same(v, first)) {
                equal++;
            } else {
                if (differing == 0) firstDiffering = v;
                differing++;
            }
        }
        // The side that does not hold the first key's value wins only when it is the smaller side.
        // A, A, B gives B; A, B, B gives A; the tie A, B keeps A; and A, B, C counts 2 differing
        // against 1 equal, so A wins.
        winner = differing >= equal ? first : firstDiffering;
    }
    for (int32_t i = 0; i < n; i++) Values<T>::Set(p, times[i], winner);
}

}  // namespace

void MakeKeysUniform(avxParameter* p, double now) {
    if (p == nullptr) return;
    const int32_t n = p->GetNumKeys();
    // Because the scan runs from the last index down, the highest-indexed active key supplies the
    // value when several are active. CopyValue then runs once for each other key, and the function
    // returns.
    for (int32_t i = n - 1; i >= 0; i--) {
        avxParamKey* active = p->GetKey(i);
        if (active == nullptr || !active->IsActive()) continue;
        for (int32_t j = 0; j < n; j++)
            if (j != i) p->CopyValue(active, p->GetKey(j));
        return;
    }
    switch (p->GetKind()) {
        case avxKindNumber: ByMajority<double>(p, now); break;
        case avxKindList: ByMajority<int32_t>(p, now); break;
        case avxKindBoolean:
        case avxKindGroupEnable: ByMajority<bool>(p, now); break;
        case avxKindString: ByMajority<std::string>(p, now); break;
        default: break;
    }
}
