// Effect parameters. An effect makes them with the static New functions in
// DefineParameters and registers them with avxInstance_v1::AddParameter; the
// host owns them from then on. A value parameter is bound to a storage field
// of the instance, which the host fills with the value at the current time
// before every Execute; the field's content at registration is the default.
//
// Keyframes are effect-wide: every parameter has one value per key of the
// effect, and the keys share their times.
#pragma once

#include "avx_types.h"

struct avxParamData;  // the host's record behind each parameter
class avxParameter;

enum avxParamKind : int32_t {
    avxKindGroup = 0,
    avxKindGroupEnable = 1,
    avxKindNumber = 2,
    avxKindList = 3,
    avxKindBoolean = 4,
    avxKindString = 5,
    avxKindColorRGB = 6,
    avxKindRect2D = 7,
};

// One key of one parameter.
class AVX_API avxParamKey {
public:
    avxParamKey(avxParameter* parameter, int32_t index);
    // The key's time, a fraction of the effect's length.
    double GetTime() const;
    // True for the key the user is editing right now.
    bool IsActive() const;
    int32_t GetIndex() const { return mIndex; }
    avxParameter* GetParameter() const { return mParameter; }

private:
    avxParameter* mParameter;
    int32_t mIndex;
};

class AVX_API avxParameter {
public:
    virtual ~avxParameter();

    int32_t GetKind() const;
    const char* GetLabel() const;
    // The key under which projects store the value ("speed", "inputMode", ...).
    const char* GetParamKey() const;

    int32_t GetNumKeys() const;
    // Key objects stay valid until the effect's key list changes.
    avxParamKey* GetKey(int32_t index);
    double GetKeyTime(int32_t index) const;
    // Copies one key's value into another key of this parameter.
    bool CopyValue(const avxParamKey* from, avxParamKey* to);

    // True while the user is editing this parameter (during the update callback).
    bool IsTouched() const;
    void SetHidden(int32_t hidden);

    // Host side: the record behind the parameter, which the parameter owns.
    explicit avxParameter(avxParamData* data);
    avxParamData* Data() const { return mData; }

protected:
    avxParamData* mData;
};

class AVX_API avxPGroup : public avxParameter {
public:
    static avxPGroup* New(const char* label, const char* key, int32_t flag);
    using avxParameter::avxParameter;
};

class AVX_API avxPNumber : public avxParameter {
public:
    // numberType 0 is a real, 1 an integer; storage is 8 bytes (double) or 4 (int32).
    static avxPNumber* New(const char* label, const char* key, void* storage, int32_t size,
                           double minimum, double maximum, double increment,
                           int32_t numberType, int32_t flag);
    // The widget form also names the control the editor shows (2 is a slider with a box).
    static avxPNumber* New(const char* label, const char* key, void* storage, int32_t size,
                           double minimum, double maximum, double increment,
                           int32_t numberType, int32_t flag, int32_t widget);
    using avxParameter::avxParameter;

    // Numbers interpolate linearly between keys.
    double GetValue(double time) const;
    // Sets the key at that time (a new key when none is there).
    bool SetValue(double time, double value);
};

class AVX_API avxPList : public avxParameter {
public:
    // entries end at a null pointer or an empty string.
    static avxPList* New(const char* label, const char* key, void* storage, int32_t size,
                         const char* const* entries, int32_t listType);
    using avxParameter::avxParameter;

    int32_t GetValue(double time) const;
    bool SetValue(double time, int32_t value);
};

class AVX_API avxPBoolean : public avxParameter {
public:
    static avxPBoolean* New(const char* label, const char* key, void* storage, int32_t size);
    using avxParameter::avxParameter;

    bool GetValue(double time) const;
    bool SetValue(double time, bool value);
};

// The switch of a group: a flag added first in its group.
class AVX_API avxPGroupEnable : public avxPBoolean {
public:
    static avxPGroupEnable* New(const char* label, const char* key, void* storage, int32_t size);
    using avxPBoolean::avxPBoolean;
};

class AVX_API avxPString : public avxParameter {
public:
    static avxPString* New(const char* label, const char* key, void* storage, int32_t size,
                           int32_t stringType);
    using avxParameter::avxParameter;

    // Copies the text, zero-terminated and cut to fit, into text[0 .. size - 1].
    bool GetValue(double time, char* text, int32_t size) const;
    bool SetValue(double time, const char* text);
};

// Red, green, blue, each 0..1; storage is three doubles (24 bytes).
class AVX_API avxPColorRGB : public avxParameter {
public:
    static avxPColorRGB* New(const char* label, const char* key, void* storage, int32_t size);
    using avxParameter::avxParameter;

    bool GetValue(double time, double rgb[3]) const;
    bool SetValue(double time, const double rgb[3]);
};

// x1, y1, x2, y2 as fractions of the frame around its centre; storage is four doubles.
class AVX_API avxPRect2D : public avxParameter {
public:
    static avxPRect2D* New(const char* label, const char* key, void* storage, int32_t size);
    using avxParameter::avxParameter;

    bool GetValue(double time, double rect[4]) const;
    bool SetValue(double time, const double rect[4]);
};
