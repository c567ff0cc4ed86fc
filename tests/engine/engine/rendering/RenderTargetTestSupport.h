/*
 * Stands in for a graphics device so that render-target logic can be tested on the CPU. The
 * renderer makes the manager, the manager makes and registers targets, and a target's creation
 * calls end in one helper that gives it a CPU texture. Bindings live in a state object that can be
 * copied to save it and swapped to restore it, and both applying and restoring write the binding
 * to a log. A manager must come from MakeShared if it is to find its own shared pointer.
 */
#pragma once
// Test back-ends of the render-target classes: targets that draw into CPU textures, a manager
// that writes every device push as a line, and a renderer whose window targets are two of the
// manager's targets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/rendering/IRenderer.h"
#include "support/NullRenderer.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManager.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "support/CpuTexture2D.h"

namespace TestSupport {

using Engine::TextureFormat;

class TestRenderTarget : public Engine::RenderTarget {
public:
    TestRenderTarget(Engine::IRenderer* renderer, Engine::RenderTargetManager* manager)
        : RenderTarget(renderer, manager)
    {
    }

    bool IsCompatible(const RenderTarget&) const override { return false; }
    bool CopyFrom(const RenderTarget&) override { return false; }

    bool CreateFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable) override
    {
        // Logged before the attempt, as in the other creation methods, so a refused creation also
        // leaves a line.
        calls.push_back(L"CreateFromInfo " + Describe(info, suspendable));
        return Make(info, suspendable, false);
    }
    bool Create(const bool& shaderResource, const TextureFormat::Enumeration& format, const cml::vector2i& size,
                const bool& suspendable) override
    {
        Engine::Texture2DInfo info = InfoOf(format, size);
        calls.push_back(std::wstring(L"Create ") + (shaderResource ? L"shader " : L"") + Describe(info, suspendable));
        return Make(info, suspendable, false);
    }
    // As the device back-end: a bound depth/stencil target takes format UNKNOWN by unbinding itself.
    bool CreateDepthStencil(const TextureFormat::Enumeration& format, const cml::vector2i& size,
                            const bool& suspendable) override
    {
        Engine::Texture2DInfo info = InfoOf(format, size);
        calls.push_back(L"CreateDepthStencil " + Describe(info, suspendable));
        // Make refuses a bound target, so unbinding first is what lets the creation go on. With
        // any other format a bound target stays bound and the call returns false.
        if (GetSlot() != kUnbound && format == TextureFormat::UNKNOWN && m_manager)
            m_manager->unBind(GetSharedThis());
        return Make(info, suspendable, true);
    }
    bool CreateDepthStencilFromInfo(const Engine::Texture2DInfo& info, const bool& suspendable) override
    {
        calls.push_back(L"CreateDepthStencilFromInfo " + Describe(info, suspendable));
        return Make(info, suspendable, true);
    }
    void Release() override { calls.push_back(L"Release"); }
    bool Suspend() override { return true; }
    bool Resume() override { return true; }

    // The next creation fails, as a device refusal would.
    bool failNextCreation = false;
    std::vector<std::wstring> calls;

private:
    static Engine::Texture2DInfo InfoOf(TextureFormat::Enumeration format, const cml::vector2i& size)
    {
        Engine::Texture2DInfo info;
        // Requested and actual format are the same here, and image size equals texture size, as
        // nothing is converted or padded.
        info.requestedFormat = info.actualFormat = format;
        info.width = info.imageWidth = size[0];
        info.height = info.imageHeight = size[1];
        return info;
    }
    static std::wstring Describe(const Engine::Texture2DInfo& info, bool suspendable)
    {
        return std::to_wstring(info.width) + L"x" + std::to_wstring(info.height) + L" " +
               TextureFormat::ToString(info.requestedFormat) + (suspendable ? L" suspendable" : L"");
    }

    // Shared end of all creation methods. A bound target is turned away before any field changes;
    // after that point the target counts as invalid until the new texture is in place.
    bool Make(const Engine::Texture2DInfo& info, bool suspendable, bool depthStencil)
    {
        if (GetSlot() != kUnbound)
            return false;
        m_valid = false;
        m_suspendable = suspendable;
        m_depthStencil = depthStencil;
        // By now the target is already marked invalid, so a failed creation leaves it unusable
        // even if it was valid before.
        if (failNextCreation) {
            failNextCreation = false;
            return false;
        }
        auto texture = std::make_shared<CpuTexture2D>(m_renderer);
        // Raises a width or height of zero or less to 1, so an unset size still gives a texture.
        // The log line keeps the size that was asked for.
        texture->Create(static_cast<std::uint32_t>(info.width > 0 ? info.width : 1),
                        static_cast<std::uint32_t>(info.height > 0 ? info.height : 1), {});
        // The texture was created from its size alone, so the formats are copied in afterwards for
        // GetTextureInfo to report.
        texture->GetTextureInfo().requestedFormat = info.requestedFormat;
        texture->GetTextureInfo().actualFormat = info.actualFormat;
        // Stands in for the texture manager, which owns the texture.
        m_ownedTexture = texture;
        m_texture = texture;
        m_valid = true;
        return true;
    }

    std::shared_ptr<Engine::Texture2D> m_ownedTexture;
};

// A binding as a line: the colour slots' target names ("-" for none), then the depth/stencil's.
inline std::wstring DescribeBinding(const Engine::RenderTargetManagerState& state)
{
    std::wstring text;
    for (std::uint32_t i = 0; i < state.GetCount(); ++i) {
        const auto& target = state.GetSlot(i);
        // Each slot ends with a space, giving "0:A 1:- 2:- 3:- DS:D" for A in slot 0 and D as
        // depth/stencil.
        text += std::to_wstring(i) + L":" + (target ? target->GetName() : L"-") + L" ";
    }
    const auto& depthStencil = state.GetDepthStencil();
    return text + L"DS:" + (depthStencil ? depthStencil->GetName() : L"-");
}

// Four colour slots. Every push to the "device" is a line in `device`: "apply " or "restore "
// and the binding.
class TestRenderTargetManager : public Engine::RenderTargetManager,
                                public Engine::BaseManagerSharedPtr<Engine::RenderTarget> {
public:
    // A type of its own, so that SaveState and RestoreState can tell this manager's states from
    // others by dynamic_cast.
    class State : public Engine::RenderTargetManagerState {
    public:
        State() : RenderTargetManagerState(4) {}
    };

    explicit TestRenderTargetManager(Engine::IRenderer* renderer, bool withState = true)
        : RenderTargetManager(renderer)
    {
        if (withState)
            m_currentState = std::make_shared<State>();
    }

    // As the back-end renderer makes its manager: held by a shared pointer and able to find it.
    static std::shared_ptr<TestRenderTargetManager> MakeShared(Engine::IRenderer* renderer)
    {
        auto manager = std::make_shared<TestRenderTargetManager>(renderer);
        // Can only be done after make_shared, as the component needs the finished shared pointer.
        // Without it CreateRenderToTexture returns an empty pointer.
        manager->Engine::RenderTargetManager::AddComponent(
            std::make_unique<Engine::SharedThisPtrComponent<Engine::RenderTargetManager>>(manager, *manager));
        return manager;
    }

    std::weak_ptr<Engine::RenderTarget> GetRenderTarget(const std::wstring& name) const override
    {
        return Get(name);
    }
    std::weak_ptr<Engine::RenderTarget> GetRenderTargetInSlot(std::int32_t slot) const override
    {
        // Searches the registered targets by the slot they report, not the current state, and
        // gives an empty pointer when none matches.
        for (const auto& target : GetAll()) {
            if (target->GetSlot() == slot)
                return target;
        }
        return {};
    }
    bool RemoveRenderTarget(std::shared_ptr<Engine::RenderTarget> target) override { return Remove(target); }
    bool AddRenderTarget(std::shared_ptr<Engine::RenderTarget> target) override { return Add(target); }

    std::shared_ptr<Engine::RenderTargetManagerState> SaveState() override
    {
        // With no state, or one of another type, the result is an empty state and not null. The
        // check also makes the static_cast below valid.
        if (!dynamic_cast<State*>(m_currentState.get()))
            return std::make_shared<State>();
        return std::make_shared<State>(static_cast<const State&>(*m_currentState));
    }
    bool RestoreState(std::shared_ptr<Engine::RenderTargetManagerState> state) override
    {
        // A null pointer fails the cast as well, so null and foreign states are refused before
        // anything is unbound.
        const State* ours = dynamic_cast<const State*>(state.get());
        if (!ours || refuseRestore)
            return false;
        // Empties the old binding first, which resets the slots its targets report. This logs an
        // "apply" line only if something was bound.
        UnBindAll(true);
        // Takes a copy, so later binds do not change the saved state and it can be restored again.
        m_currentState = std::make_shared<State>(*ours);
        device.push_back(L"restore " + DescribeBinding(*m_currentState));
        return true;
    }
    std::unique_ptr<Engine::RenderTarget> NewRenderTarget() override
    {
        // Only builds the target; naming it and adding it to the registry are left to the caller.
        return std::make_unique<TestRenderTarget>(GetRenderer(), this);
    }
    void ApplyState() override
    {
        if (!m_currentState)
            return;
        device.push_back(L"apply " + DescribeBinding(*m_currentState));
        // Records what the device now holds; binds made without apply change boundMask alone.
        m_currentState->appliedMask = m_currentState->boundMask;
    }

    // A made target, valid and named, as a test wants it.
    std::shared_ptr<TestRenderTarget> MakeTarget(const std::wstring& name, bool depthStencil = false)
    {
        auto target = std::static_pointer_cast<TestRenderTarget>(CreateRenderTarget().lock());
        target->SetName(name);
        if (depthStencil)
            target->CreateDepthStencil(TextureFormat::D24S8_U, {8, 8}, false);
        else
            target->Create(false, TextureFormat::ARGB8_U, {8, 8}, false);
        // Drops the line of the creation just made, so a test sees only its own calls.
        target->calls.clear();
        return target;
    }

    void UseNoState() { m_currentState.reset(); }

    // While set, RestoreState refuses every state and leaves the binding untouched. Unlike
    // failNextCreation it does not clear itself.
    bool refuseRestore = false;
    std::vector<std::wstring> device;
};

// The window's targets are two of the manager's targets, "WINDOW" and "WINDOW_DS".
class TestRenderer : public NullRenderer {
public:
    TestRenderer()
        : NullRenderer(L"TestRenderer")
    {
        // The manager must be in place before the window targets, which it makes and registers.
        auto manager = TestRenderTargetManager::MakeShared(this);
        m_renderTargetManager = manager;
        // Only a weak reference is kept, so the window target lives on through the manager and
        // expires if the manager destroys it.
        m_windowTarget = manager->MakeTarget(L"WINDOW");
        m_windowDepthStencil = manager->MakeTarget(L"WINDOW_DS", true);
    }

    bool IsInitialised() const override { return false; }
    std::weak_ptr<Engine::RenderTarget> GetWindowRenderTarget() const override { return m_windowTarget; }
    std::weak_ptr<Engine::RenderTarget> GetWindowDepthStencil() const override { return m_windowDepthStencil; }

    TestRenderTargetManager& Manager() const
    {
        // The cast holds because the constructor installs a manager of this type.
        return static_cast<TestRenderTargetManager&>(*GetRenderTargetManager());
    }
    std::shared_ptr<TestRenderTargetManager> SharedManager() const
    {
        return std::static_pointer_cast<TestRenderTargetManager>(m_renderTargetManager);
    }

private:
    std::weak_ptr<Engine::RenderTarget> m_windowTarget;
    std::weak_ptr<Engine::RenderTarget> m_windowDepthStencil;
};

} // namespace TestSupport
