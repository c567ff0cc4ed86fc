#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/rendering/RenderTargetBinding.h"

namespace Engine {

class IRenderer;
class RenderTarget;
class RenderTargetManagerState;
class RenderToTexture;

// The renderer's record of which render targets are bound where, and the owner of the targets
// and render-to-texture passes made through it (callers get weak references only). The binding
// rules live here; the back-end pushes a binding to the device (ApplyState), saves and restores
// states and keeps the registry of targets by name.
//
// CreateRenderToTexture needs the manager to carry a SharedThisPtrComponent of itself, which the
// back-end renderer attaches when it makes the manager. No locks: the manager is used by the
// rendering code of the render step.
class RenderTargetManager : public Object {
public:
    explicit RenderTargetManager(IRenderer* renderer);
    ~RenderTargetManager() override;

    // Empty when no registered target has that name.
    virtual std::weak_ptr<RenderTarget> GetRenderTarget(const std::wstring& name) const = 0;
    // The first registered target, in name order, bound at that slot value.
    virtual std::weak_ptr<RenderTarget> GetRenderTargetInSlot(std::int32_t slot) const = 0;
    virtual bool RemoveRenderTarget(std::shared_ptr<RenderTarget> target) = 0;
    // A new copy of the current state.
    virtual std::shared_ptr<RenderTargetManagerState> SaveState() = 0;
    // Unbinds everything (applied), makes a copy of the state current and pushes it to the
    // device; false for an empty state or one of another back-end.
    virtual bool RestoreState(std::shared_ptr<RenderTargetManagerState> state) = 0;
    virtual bool AddRenderTarget(std::shared_ptr<RenderTarget> target) = 0;
    // A new back-end target; only CreateRenderTarget calls it.
    virtual std::unique_ptr<RenderTarget> NewRenderTarget() = 0;
    // Pushes the current state to the device.
    virtual void ApplyState() = 0;

    // A new pass held by the manager; empty without the manager's self component.
    std::weak_ptr<RenderToTexture> CreateRenderToTexture();
    // Drops the manager's references to the pass; true when it held one.
    bool RemoveRenderToTexture(const std::weak_ptr<RenderToTexture>& pass);
    // A new, unbound and invalid target held by the manager.
    std::weak_ptr<RenderTarget> CreateRenderTarget();
    // Drops the manager's references to the target; true when it held one.
    bool DestroyRenderTarget(const std::weak_ptr<RenderTarget>& target);

    // Binds the valid targets of the request in order: a colour target to its slot (moving it
    // when it is elsewhere, displacing the slot's occupant; ignored at or beyond the slot count),
    // a depth/stencil target to the depth/stencil slot whatever its entry's slot. With apply the
    // device gets the new binding at once. False only without a current state.
    bool Bind(std::vector<RenderTargetBinding> entries, const bool& apply);
    // Removes the target wherever it is bound and applies at once; false, with the device left
    // alone, when it was not bound.
    bool unBind(std::shared_ptr<RenderTarget> target);
    // Unbinds every target; does nothing when nothing is bound.
    void UnBindAll(const bool& apply);
    // RestoreState, then the restored state's targets carry their slots again.
    bool ResetState(std::shared_ptr<RenderTargetManagerState> state);

    IRenderer* GetRenderer() const { return m_renderer; }
    // Empty until the back-end installs one.
    const std::shared_ptr<RenderTargetManagerState>& GetCurrentState() const { return m_currentState; }
    // The shared pointer of the self component; empty without one.
    std::shared_ptr<RenderTargetManager> GetSharedThis() const;

private:
    std::vector<std::shared_ptr<RenderToTexture>> m_passes;
    std::vector<std::shared_ptr<RenderTarget>> m_targets;
    IRenderer* m_renderer;

protected:
    // The binding in force; the back-end installs the first one. Released first.
    std::shared_ptr<RenderTargetManagerState> m_currentState;
};

template <>
struct ReadableTypeName<RenderTargetManager> {
    static std::wstring Get() { return L"class Engine::RenderTargetManager"; }
};

} // namespace Engine
