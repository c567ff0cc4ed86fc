/*
 * DeviceTest builds the objects in SetUp, each from the device made before it, and releases them
 * in reverse order in TearDown. DrawFlat and DrawTextured choose a technique and its parameter,
 * then hand over to DrawQuad, which writes six vertices into the shared buffer and runs the
 * effect's passes on the current render target. ReadTarget copies a surface into system memory and
 * Pixel picks a value from the bytes. The target size passed to the draw helpers serves to compute
 * coordinates; it does not select a target.
 */
#pragma once
// A device on a hidden window and a small effect that draws textured or flat quads, for the
// tests that check pixels read back.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectInclude.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"

namespace GfxTest {

// Point filtering and clamping give unmixed texels, so tests can compare exact colours. Positions
// arrive in clip space already and pass through unchanged.
inline const char* const kQuadEffect = R"(
@param texture g_Tex filter=point address=clamp
@param float4 g_Color
@technique Textured
@pass P0 vertex=vs fragment=psTextured
@technique Flat
@pass P0 vertex=vs fragment=psFlat
@vertex vs
out vec2 uv;
void main() { uv = TEXCOORD0.xy; gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment psTextured
in vec2 uv;
out vec4 color;
void main() { color = texture(g_Tex, uv); }
@fragment psFlat
out vec4 color;
void main() { color = g_Color; }
)";

// Four packed floats, 16 bytes. The offsets 0 and 8 in the vertex declaration and the stride in
// SetStreamSource depend on this layout.
struct Vertex {
    float x, y, u, v;
};

// Include files served from memory.
class MemoryInclude final : public Platform::GfxEffectInclude {
public:
    std::map<std::string, std::string> files;

    // Hands out a pointer into the stored string without copying, so the entry must stay unchanged
    // until the caller is done, and Close has nothing to free. An unknown name gives E_FAIL and
    // leaves the outputs untouched.
    Platform::GfxResult Open(std::uint32_t, const char* name, const void*, const void** data, std::uint32_t* bytes) override
    {
        const auto found = files.find(name);
        if (found == files.end())
            return Platform::E_FAIL;
        *data = found->second.data();
        *bytes = static_cast<std::uint32_t>(found->second.size());
        return Platform::D3D_OK;
    }
    Platform::GfxResult Close(const void*) override { return Platform::D3D_OK; }
};

// Takes the pointer by reference to set it to null, so null input and repeated calls do nothing,
// and the variable can be used as an output again.
template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 48;

    // A failed ASSERT ends the setup early. The remaining pointers then stay null, which TearDown
    // accepts.
    void SetUp() override
    {
        m_direct3D = Platform::Direct3DCreate(Platform::D3D_SDK_VERSION);
        ASSERT_NE(m_direct3D, nullptr);
        Platform::GfxPresentParameters parameters;
        parameters.BackBufferWidth = kWidth;
        parameters.BackBufferHeight = kHeight;
        parameters.BackBufferFormat = Platform::D3DFMT_X8R8G8B8;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = Platform::D3DFMT_D24S8;
        ASSERT_EQ(m_direct3D->CreateDevice(0, Platform::D3DDEVTYPE_HAL, nullptr, Platform::D3DCREATE_MULTITHREADED,
                                           &parameters, &m_device),
                  Platform::D3D_OK);
        m_effect = MakeEffect(kQuadEffect);
        ASSERT_NE(m_effect, nullptr);
        // Room for 1024 quads of six vertices. Most draws start at vertex 0; a larger firstVertex
        // in DrawQuad has to leave space for six.
        ASSERT_EQ(m_device->CreateVertexBuffer(6 * 1024 * sizeof(Vertex), Platform::D3DUSAGE_DYNAMIC | Platform::D3DUSAGE_WRITEONLY,
                                               0, Platform::D3DPOOL_DEFAULT, &m_vertices),
                  Platform::D3D_OK);
        const Platform::GfxVertexElement elements[] = {
            {0, 0, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_POSITION, 0},
            {0, 8, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_TEXCOORD, 0},
            Platform::kVertexElementEnd,
        };
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &m_declaration), Platform::D3D_OK);
    }

    void TearDown() override
    {
        // Objects made from the device are released before it, and the device before the object
        // that created it.
        SafeRelease(m_declaration);
        SafeRelease(m_vertices);
        SafeRelease(m_effect);
        SafeRelease(m_device);
        SafeRelease(m_direct3D);
    }

    // The caller owns the effect and releases it. On failure the result is null, so tests check it
    // before use.
    Platform::GfxEffect* MakeEffect(const std::string& source, const Platform::GfxMacro* macros = nullptr,
                                    Platform::GfxEffectInclude* include = nullptr)
    {
        Platform::GfxEffect* effect = nullptr;
        Platform::GfxBuffer* messages = nullptr;
        const Platform::GfxResult result = Platform::CreateEffect(m_device, source.data(), static_cast<std::uint32_t>(source.size()),
                                                                  macros, include, 0, nullptr, &effect, &messages);
        // Messages count as a failure even when the effect was created, and their text goes into
        // the test report.
        if (messages != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(messages->GetBufferPointer());
            messages->Release();
        }
        EXPECT_EQ(result, Platform::D3D_OK);
        return effect;
    }

    Platform::GfxTexture* MakeTexture(std::uint32_t width, std::uint32_t height, Platform::GfxFormat format,
                                      std::uint32_t usage = 0, std::uint32_t pool = Platform::D3DPOOL_MANAGED)
    {
        Platform::GfxTexture* texture = nullptr;
        // One mip level. The caller releases the texture.
        EXPECT_EQ(m_device->CreateTexture(width, height, 1, usage, format, pool, &texture), Platform::D3D_OK);
        return texture;
    }

    // Draws a quad over pixels [x0, x1) x [y0, y1) of a target of the given size with the
    // current technique, texture coordinates u0..u1, v0..v1.
    void DrawQuad(Platform::GfxEffect* effect, float x0, float y0, float x1, float y1, float targetWidth,
                  float targetHeight, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
                  std::uint32_t lockFlags = Platform::D3DLOCK_DISCARD, std::uint32_t firstVertex = 0)
    {
        // Pixel edges become clip coordinates from -1 to 1: x = 16 on a target 64 wide gives 16 /
        // 64 * 2 - 1 = -0.5. For y the sign is turned, as pixel rows count downwards: y = 12 of 48
        // gives 0.5.
        const auto clipX = [&](float x) { return x / targetWidth * 2.0f - 1.0f; };
        const auto clipY = [&](float y) { return 1.0f - y / targetHeight * 2.0f; };
        // Two triangles that share the diagonal, both clockwise on screen, so culling treats them
        // alike.
        const Vertex quad[6] = {
            {clipX(x0), clipY(y0), u0, v0}, {clipX(x1), clipY(y0), u1, v0}, {clipX(x0), clipY(y1), u0, v1},
            {clipX(x1), clipY(y0), u1, v0}, {clipX(x1), clipY(y1), u1, v1}, {clipX(x0), clipY(y1), u0, v1},
        };
        void* data = nullptr;
        // Locks just the 96 bytes of this quad. The default DISCARD gives up the buffer's old
        // content; to keep earlier quads, pass NOOVERWRITE and a firstVertex behind them.
        ASSERT_EQ(m_vertices->Lock(firstVertex * sizeof(Vertex), sizeof(quad), &data, lockFlags), Platform::D3D_OK);
        std::memcpy(data, quad, sizeof(quad));
        ASSERT_EQ(m_vertices->Unlock(), Platform::D3D_OK);
        ASSERT_EQ(m_device->SetVertexDeclaration(m_declaration), Platform::D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, m_vertices, 0, sizeof(Vertex)), Platform::D3D_OK);
        std::uint32_t passes = 0;
        // Technique and parameters have to be set by now. Begin reports the number of passes, and
        // the same quad is drawn once for each.
        ASSERT_EQ(effect->Begin(&passes, 0), Platform::D3D_OK);
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            ASSERT_EQ(effect->BeginPass(pass), Platform::D3D_OK);
            // The stream offset is 0, so the draw itself skips to firstVertex.
            ASSERT_EQ(m_device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, firstVertex, 2), Platform::D3D_OK);
            ASSERT_EQ(effect->EndPass(), Platform::D3D_OK);
        }
        ASSERT_EQ(effect->End(), Platform::D3D_OK);
    }

    void DrawFlat(float x0, float y0, float x1, float y1, const float color[4], float targetWidth = kWidth,
                  float targetHeight = kHeight)
    {
        m_effect->SetTechnique(m_effect->GetTechniqueByName("Flat"));
        m_effect->SetVector("g_Color", color);
        DrawQuad(m_effect, x0, y0, x1, y1, targetWidth, targetHeight);
    }

    void DrawTextured(Platform::GfxTexture* texture, float x0, float y0, float x1, float y1, float targetWidth = kWidth,
                      float targetHeight = kHeight)
    {
        m_effect->SetTechnique(m_effect->GetTechniqueByName("Textured"));
        m_effect->SetTexture("g_Tex", texture);
        DrawQuad(m_effect, x0, y0, x1, y1, targetWidth, targetHeight);
        // Takes the texture out of the effect again, so the effect does not go on naming one that
        // the test may release or draw into.
        m_effect->SetTexture("g_Tex", nullptr);
    }

    // The bytes of a render-target surface, rows top first, through GetRenderTargetData.
    std::vector<std::uint8_t> ReadTarget(Platform::GfxSurface* target)
    {
        Platform::GfxSurfaceDesc description;
        target->GetDesc(&description);
        // GetRenderTargetData needs a system memory surface of the same size and format, and that
        // copy can be locked for reading.
        Platform::GfxTexture* copy = MakeTexture(description.Width, description.Height, description.Format, 0,
                                                 Platform::D3DPOOL_SYSTEMMEM);
        Platform::GfxSurface* surface = nullptr;
        copy->GetSurfaceLevel(0, &surface);
        EXPECT_EQ(m_device->GetRenderTargetData(target, surface), Platform::D3D_OK);
        Platform::GfxLockedRect locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, Platform::D3DLOCK_READONLY), Platform::D3D_OK);
        const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
        // Copies whole rows by their pitch, including padding if there is any.
        std::vector<std::uint8_t> result(bytes, bytes + static_cast<std::size_t>(locked.Pitch) * description.Height);
        surface->UnlockRect();
        surface->Release();
        copy->Release();
        return result;
    }

    std::vector<std::uint8_t> ReadBackBuffer()
    {
        Platform::GfxSurface* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back), Platform::D3D_OK);
        std::vector<std::uint8_t> bytes = ReadTarget(back);
        // GetBackBuffer handed out a reference that has to be given back.
        back->Release();
        return bytes;
    }

    // 0xAARRGGBB of a pixel of a 4-byte-per-pixel image.
    static std::uint32_t Pixel(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t value = 0;
        // Assumes rows without padding: (3, 3) in an image 64 wide is at byte (3 * 64 + 3) * 4 =
        // 780. The coordinates are not checked against the size.
        std::memcpy(&value, bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4, 4);
        return value;
    }

    // Owned by the fixture and null outside SetUp and TearDown, so a test can call that pair
    // itself to start on a new device.
    Platform::Direct3D* m_direct3D = nullptr;
    Platform::GfxDevice* m_device = nullptr;
    Platform::GfxEffect* m_effect = nullptr;
    Platform::GfxVertexBuffer* m_vertices = nullptr;
    Platform::GfxVertexDeclaration* m_declaration = nullptr;
};

} // namespace GfxTest
