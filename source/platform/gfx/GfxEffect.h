#pragma once
// Effects in our own format: techniques of passes around GLSL 330 stages.
//
//     #include "common.fxh"             // the preprocessor runs over the whole text first
//     @param float4 g_ScreenSize         // int, float, float2, float3, float4, float3x3,
//     @param texture g_Textur0 filter=linear address=clamp    // float4x4, texture
//     @technique Render2D_DX9 TEX_COUNT=8                      // integer annotations
//     @pass P0 vertex=vsSprite fragment=psSprite ALPHABLENDENABLE=1 SRCBLEND=5 DESTBLEND=6
//     @common
//     ...GLSL put before every stage...
//     @vertex vsSprite
//     out vec2 uv;
//     void main() { uv = TEXCOORD0.xy; gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
//     @fragment psSprite
//     in vec2 uv;
//     out vec4 color;
//     void main() { color = texture(g_Textur0, uv); }
//
// A pass names its stages and may set render states (D3DRS_ names without the prefix, integer
// values). Each stage is a GLSL 330 core shader with its own main; the parameters are declared
// as uniforms for it, and a vertex stage reads the vec4 attributes POSITION, COLOR0, COLOR1 and
// TEXCOORD0..3 and writes D3D9 clip coordinates. Texture options: filter=point|linear|mipmap,
// address|addressu|addressv=wrap|clamp|mirror|border. Matrices are given row by row as D3DX has
// them, so GLSL's `v * m` is HLSL's mul(v, m).

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {

class GfxBuffer;
class GfxDevice;
class GfxEffectInclude;
class GfxTexture;
struct GfxMacro;
namespace GfxInternal {
struct EffectData;
}

// A technique or an annotation; a technique may also be passed by its name.
using GfxEffectHandle = const void*;

inline constexpr std::uint32_t D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY = 0x1000;
inline constexpr std::uint32_t D3DXFX_DONOTSAVESTATE = 0x1;

class GfxEffect final : public GfxResource {
public:
    GfxEffectHandle GetTechniqueByName(const char* name) const;
    GfxEffectHandle GetTechnique(std::uint32_t index) const;
    GfxEffectHandle GetCurrentTechnique() const;
    GfxResult SetTechnique(GfxEffectHandle technique);
    GfxEffectHandle GetAnnotationByName(GfxEffectHandle technique, const char* name) const;
    GfxResult GetInt(GfxEffectHandle annotation, std::int32_t* value) const;

    // Without D3DXFX_DONOTSAVESTATE, End puts back the render states the passes set.
    GfxResult Begin(std::uint32_t* passes, std::uint32_t flags);
    GfxResult BeginPass(std::uint32_t pass);
    // Sends parameters changed inside a pass.
    GfxResult CommitChanges();
    GfxResult EndPass();
    GfxResult End();

    GfxResult SetVector(const char* name, const float* vector4);
    GfxResult SetValue(const char* name, const void* data, std::uint32_t bytes);
    GfxResult SetMatrix(const char* name, const float* matrix4x4);
    GfxResult SetFloat(const char* name, float value);
    GfxResult SetInt(const char* name, std::int32_t value);
    // Holds a reference on the texture; null unbinds.
    GfxResult SetTexture(const char* name, GfxTexture* texture);

    GfxResult OnLostDevice();
    GfxResult OnResetDevice();

    GfxInternal::EffectData& Data() { return *m_data; }

private:
    friend GfxResult CreateEffect(GfxDevice*, const void*, std::uint32_t, const GfxMacro*, GfxEffectInclude*,
                                  std::uint32_t, void*, GfxEffect**, GfxBuffer**);
    explicit GfxEffect(std::unique_ptr<GfxInternal::EffectData> data);
    ~GfxEffect() override;
    // Hands the begun pass with the current values to the device's frame. Under the device lock.
    void SubmitBinding();

    std::unique_ptr<GfxInternal::EffectData> m_data;
};

// From effect source text or from a compiled effect (GfxEffectCompiler's bytes). Bytes that are
// not a sound compiled effect of this driver are refused with a failure and a message.
GfxResult CreateEffect(GfxDevice* device, const void* data, std::uint32_t length, const GfxMacro* macros,
                       GfxEffectInclude* include, std::uint32_t flags, void* pool, GfxEffect** effect,
                       GfxBuffer** messages);

// Compiling preprocesses the text, reads its structure and compiles and links every pass on the
// device's driver. The compiled effect carries the program binaries, or the pass sources when
// the driver offers no binaries.
class GfxEffectCompiler final : public GfxResource {
public:
    GfxResult CompileEffect(std::uint32_t flags, GfxBuffer** effect, GfxBuffer** messages);

private:
    friend GfxResult CreateEffectCompiler(GfxDevice*, const char*, std::uint32_t, const GfxMacro*, GfxEffectInclude*,
                                          std::uint32_t, GfxEffectCompiler**, GfxBuffer**);
    struct State;
    explicit GfxEffectCompiler(std::unique_ptr<State> state);
    ~GfxEffectCompiler() override;

    std::unique_ptr<State> m_state;
};

// Messages name the file and the line ("name(12): error: ..."); the main text's name is empty.
GfxResult CreateEffectCompiler(GfxDevice* device, const char* source, std::uint32_t length, const GfxMacro* macros,
                               GfxEffectInclude* include, std::uint32_t flags, GfxEffectCompiler** compiler,
                               GfxBuffer** messages);

} // namespace Platform
