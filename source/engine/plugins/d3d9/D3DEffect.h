#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/rendering/Effect.h"
#include "platform/gfx/GfxEffectInclude.h"

namespace Platform {
class GfxBuffer;
class GfxEffect;
}

namespace D3D9 {

class D3D9Renderer;

// An effect on the device. Compiled effects are kept in the compiled-effect cache, one ".fx9c"
// file per effect text and macro set, named by the Tiger hash of the text followed by the macro
// key, in the display's "FXCACHE_DIR"; a cached file is tried before compiling. Debug mode
// neither reads nor writes the cache. The native effect survives device resets; textures are
// bound again by the first commit after one.
class D3DEffect final : public Engine::Effect {
public:
    // The renderer (may be null in tests: then nothing is ever created) outlives the effect.
    D3DEffect(D3D9Renderer* renderer, const std::wstring& name, Engine::EffectManager* manager);
    ~D3DEffect() override;

    // With precompiled, the source's narrow bytes are a compiled effect (or plain source) handed
    // to the device unchanged; otherwise the preprocessed source and the macros name the cache.
    bool CreateFromString(const std::wstring& source, bool precompiled) override;
    // The node's effect file ("FILE" child or "FILE_NAME"); a node without one is a group of
    // sub-effects without a native effect and still succeeds. "PRECOMPILED" hands the file's
    // bytes to the device unchanged; otherwise the file's own text (includes not inlined) and
    // the macros name the cache.
    bool CreateFromNode(const Engine::XML::Node& node) override;
    // The Platform::GfxEffect, or null.
    void* GetNativeEffect() const override;
    Platform::GfxEffect* GetGfxEffect() const { return m_effect; }

    // Also lets go of the native effect and the macro array.
    void Clear() override;

    // Rebuilds the macro array from GetMacros and returns the macro key: "_" name "_"
    // definition for every macro in order.
    std::wstring buildMacros();
    // The array the compiler got, ending with an entry whose fields are both null; empty
    // before the first build.
    const std::vector<Platform::GfxMacro>& GetMacroArray() const { return m_macroArray; }
    // Folder + hash text + ".fx9c" for a hash input (source or file text + macro key).
    std::wstring GetCacheFileName(const std::wstring& hashInput) const;

    int onDeviceLost();
    int onDeviceReset();

protected:
    void setVector4Impl(const std::wstring& name, const Vector4& value) override;
    void setVector3Impl(const std::wstring& name, const Vector3& value) override;
    void setVector2Impl(const std::wstring& name, const Vector2& value) override;
    void setMatrixImpl(const std::wstring& name, const Matrix& value) override;
    void setMatrix3Impl(const std::wstring& name, const Matrix3& value) override;
    void setFloatImpl(const std::wstring& name, float value) override;
    void setIntImpl(const std::wstring& name, std::int32_t value) override;
    void setTextureImpl(const std::wstring& name, const std::shared_ptr<Engine::Texture2D>& texture) override;
    void CommitChanges() override;

private:
    // Cache, compile, save, create: the common part of both creations.
    bool createThroughCache(const std::wstring& operation, const std::string& source, const std::wstring& hashInput,
                            const std::wstring& messageName);
    bool compileEffect(const std::string& source, const std::wstring& messageName, Platform::GfxEffectInclude* include,
                       const Platform::GfxMacro* macros, Platform::GfxBuffer** compiled);
    bool createEffect(const void* data, std::uint32_t bytes);
    void freeMacros();

    D3D9Renderer* m_renderer;
    Platform::GfxEffect* m_effect = nullptr;
    std::vector<Platform::GfxMacro> m_macroArray;
    std::vector<std::unique_ptr<char[]>> m_macroTexts;
};

} // namespace D3D9
