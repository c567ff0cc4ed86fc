/*
 * Gives tests an effect whose setter hooks write text instead of touching a device, and a manager
 * to make and hold such effects. A value that reaches a hook is turned into one short line and
 * appended to a list, so a test can compare both the values and their order. The manager builds
 * effects that point back at it, while storage and lookup by name come from the shared-pointer
 * registry it also inherits.
 */
#pragma once
// Test back-ends of the effect classes: an effect that records every setter call as a line and
// a manager that keeps its effects in a registry.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/EffectManager.h"

namespace TestSupport {

class RecordingEffect : public Engine::Effect {
public:
    explicit RecordingEffect(Engine::EffectManager* manager = nullptr)
        : Effect(L"New D3DEffect", manager)
    {
    }

    // As the back-end does: starts anew, then reads the node; a group is a valid effect.
    bool CreateFromNode(const Engine::XML::Node& node) override
    {
        Clear();
        // The outcome of loading is not looked at, so success is reported for every node.
        Load(node);
        return true;
    }
    // Accepts any source without reading it and leaves the recorded lines as they are.
    bool CreateFromString(const std::wstring&, bool) override { return true; }
    void* GetNativeEffect() const override { return nullptr; }

    using Effect::MarkTexturesDirty;

    // Nothing here empties the list, not even CreateFromNode, so lines from before a reload stay
    // in front until the test clears them.
    std::vector<std::wstring> calls;

protected:
    template <class Array>
    static std::wstring Join(const Array& values)
    {
        // The separator depends on the text being empty, which works because Number returns at
        // least one character: {1, 0.5, 0} becomes "1,0.5,0".
        std::wstring text;
        for (float v : values)
            text += (text.empty() ? L"" : L",") + Number(v);
        return text;
    }
    static std::wstring Number(float v)
    {
        // std::to_wstring writes six decimals. Trimming zeros stops at the point, so 0.5 goes from
        // "0.500000" to "0.5", and 100 from "100.000000" to "100." and then "100", keeping its own
        // zeros.
        std::wstring text = std::to_wstring(v);
        text.erase(text.find_last_not_of(L'0') + 1);
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
        return text;
    }

    void setVector4Impl(const std::wstring& name, const Vector4& v) override { calls.push_back(L"v4 " + name + L"=" + Join(v)); }
    void setVector3Impl(const std::wstring& name, const Vector3& v) override { calls.push_back(L"v3 " + name + L"=" + Join(v)); }
    void setVector2Impl(const std::wstring& name, const Vector2& v) override { calls.push_back(L"v2 " + name + L"=" + Join(v)); }
    // Only the first element is written, so two matrices that differ elsewhere give the same line.
    void setMatrixImpl(const std::wstring& name, const Matrix& v) override { calls.push_back(L"m4 " + name + L"=" + Number(v[0])); }
    void setMatrix3Impl(const std::wstring& name, const Matrix3& v) override { calls.push_back(L"m3 " + name + L"=" + Number(v[0])); }
    void setFloatImpl(const std::wstring& name, float v) override { calls.push_back(L"f " + name + L"=" + Number(v)); }
    void setIntImpl(const std::wstring& name, std::int32_t v) override { calls.push_back(L"i " + name + L"=" + std::to_wstring(v)); }
    void setTextureImpl(const std::wstring& name, const std::shared_ptr<Engine::Texture2D>& t) override
    {
        // Tells only whether a texture was given, not which one.
        calls.push_back(L"t " + name + (t ? L"=set" : L"=none"));
    }
    void CommitChanges() override { calls.push_back(L"commit"); }
};

class RecordingEffectManager : public Engine::EffectManager, public Engine::BaseManagerSharedPtr<Engine::Effect> {
public:
    using EffectManager::Load;

    std::weak_ptr<Engine::Effect> GetEffect(const std::wstring& name) override { return Get(name); }
    bool AddEffect(const std::shared_ptr<Engine::Effect>& effect) override { return Add(effect); }
    // The new effect is not put in the registry here; GetEffect can find it only after AddEffect.
    std::shared_ptr<Engine::Effect> NewEffect() override { return std::make_shared<RecordingEffect>(this); }

    void AddDefaultMacro(const std::wstring& name, const std::wstring& definition)
    {
        // Appends without looking for the name, so adding the same name twice leaves two entries
        // in the order they were added.
        DefaultMacros().push_back({name, definition});
    }
};

} // namespace TestSupport
