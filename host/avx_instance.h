// The per-use side of an effect: the host creates one instance for every use
// of the effect and calls its virtual operations; the non-virtual ones are the
// host's services to the effect.
#pragma once

#include "avx_image.h"
#include "avx_param.h"
#include "avx_types.h"

struct avxHostInstance;  // the host's record behind each instance

class AVX_API avxInstance_v1 {
public:
    avxInstance_v1();
    // Virtual operations, in the host's slot order.
    virtual ~avxInstance_v1();
    // Renders the current output frame or field; true on success.
    virtual bool Execute(const avxBounds* bounds);
    virtual bool DefineParameters();
    virtual bool HasEffect();
    virtual bool InPlace();
    virtual bool PreProcess();
    virtual void PostProcess();
    virtual bool ShowUIWindow(const avxBounds* bounds);
    virtual bool GetInputSize(int32_t input, int32_t* width, int32_t* height);
    virtual bool GetOutputSize(int32_t output, int32_t* width, int32_t* height);
    virtual bool CopyInstance(const avxInstance_v1* from);

    // Parameters.
    bool AddParameter(avxParameter* parameter, avxParameter* group = nullptr);
    avxParameter* FindParameter(const char* key);

    // Pictures of the current frame or field; null for an input with no clip.
    avxImage* GetInput(int32_t input);
    avxImage* GetOutput(int32_t output);

    // Time and fields.
    int32_t GetField();           // avxField
    int32_t GetFieldMode();       // avxFieldMode
    int32_t GetFieldDominance();  // the field shown first in time
    int32_t GetFieldTopness();    // the field on the top picture row: 0
    bool IsTopField();            // the field being rendered is the top one
    int32_t GetVideoType();       // avxVideoType
    int32_t GetCurrentFrame();
    int32_t GetTotalFrames();
    double GetTime();             // 0.0 on the effect's first frame, 1.0 on its last
    double GetFrameRate();
    int32_t GetInstanceType();
    // Size of one field (avxFieldOdd/Even) or of a whole frame (avxFieldBoth).
    bool GetAlternateFrameSize(int32_t field, int32_t* width, int32_t* height);
    // Fills the caller's picture with a field or frame of an input, any frame of the effect.
    bool GetAlternateFrame(int32_t input, int32_t frame, avxImage* image, int32_t field);

    // Services.
    void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Aborted();
    // Null when no data was ever stored; size receives the byte count.
    const void* GetInstanceData(int32_t* size);
    bool SetInstanceData(const void* data, int32_t size);
    bool GetPlatformUIInfo(avxPlatformUIInfo* info);
    void SetError(int32_t code);
    void SetHostParametersModified(int32_t modified);
    // Set when the effect changed its own parameters outside the update callback.
    void SetChanged(bool changed);
    bool IsChanged() const;

    avxHostInstance* Host() const { return mHost; }

private:
    friend struct avxHostInstance;
    avxHostInstance* mHost;
    bool mChanged = false;
};
