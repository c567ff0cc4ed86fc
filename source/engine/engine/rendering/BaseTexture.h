#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Platform {
class GfxResource;
}

namespace Engine {

class BaseTextureInfo;
class IRenderer;

// Every texture: a named object that can give up its device data while it is not needed
// (suspend) and rebuild them on its next use (resume), on request, when the renderer asks every
// texture, or by itself after an idle time. The back-end frees and rebuilds the data.
//
// Suspend, Resume and the idle check of one texture are serialised by its suspension lock; the
// state itself is atomic, so any thread may read it.
class BaseTexture : public NamedObject, public SigSlot::has_slots {
public:
    // Recursive: the back-end's rebuild may ask for the texture's own state again. A thread that
    // would sleep on it first hands back what it keeps between calls (the graphics context
    // inside a scene): the holder may be freeing or rebuilding device data with that context.
    class SuspensionLock {
    public:
        void lock();
        bool try_lock() { return m_mutex.try_lock(); }
        void unlock() { m_mutex.unlock(); }

    private:
        std::recursive_mutex m_mutex;
    };

    // Auto-suspend modes: follow TextureManager::DefaultAutoSuspend, always, never.
    static constexpr std::int32_t kAutoSuspendDefault = 0;
    static constexpr std::int32_t kAutoSuspendOn = 1;
    static constexpr std::int32_t kAutoSuspendOff = -1;

    // Unnamed; suspended when TextureManager::SuspendOnTexCreate is on. Connects to the
    // renderer's suspend-all signal, and to its texture check when IsAutoSuspend. The renderer
    // (null in some tests) outlives its textures.
    explicit BaseTexture(IRenderer* renderer);
    // Takes the source's renderer and suspension settings, not its device data: the copy is
    // not created and has no file name.
    BaseTexture(const BaseTexture& other);
    BaseTexture& operator=(const BaseTexture&) = delete;
    ~BaseTexture() override;

    // The object's keys, then only the suspension settings that differ from a new texture's:
    // "AUTO_SUSPEND", "CAN_SUSPEND", "AUTO_SUSPEND_TIME", "AUTO_SUSPEND_SLOTS".
    void Save(XML::Node& node) const override;
    // The object's keys, then each suspension key that is present; "SUSPEND_ON_CREATE" marks the
    // texture suspended without asking the back-end. False when the node has no "NAME".
    bool Load(const XML::Node& node) override;

    // A copy as a new texture object of the back-end's class.
    virtual std::shared_ptr<BaseTexture> CloneTexture() const = 0;
    // The back-end's device texture to draw with; null where the back-end has none.
    virtual Platform::GfxResource* GetNativeTexture() { return nullptr; }
    virtual BaseTextureInfo& GetTextureInfo() = 0;

    // Switching it off resumes a suspended texture.
    virtual void SetCanSuspend(bool canSuspend);
    // Mode on or off for good (there is no way back to the default) and the texture check
    // connected accordingly.
    virtual void SetAutoSuspend(bool on);
    virtual bool IsAutoSuspend() const;
    virtual std::uint32_t GetAutoSuspendSlots() const;
    virtual void AutoSuspendSlots(std::uint32_t mask);
    // Slots count modulo 32.
    virtual bool IsInAutoSuspendSlot(std::uint32_t slot) const;
    virtual void AutoSuspendSlot(bool on, std::uint32_t slot);

    // Frees the device data, unless the texture may not be suspended, already is, or is in use.
    void Suspend();
    // Rebuilds the device data of a suspended texture. The time it takes is kept out of the
    // update clock when TextureManager::ModifyInternalTimerOnResume is on.
    void Resume();

    // Slot of the renderer's texture check: suspends the texture when it has been idle longer
    // than its idle time and one of its slots is active. A texture made, resumed or drawn since
    // the last check is never idle, however late this check comes. Returns 0 so the next
    // texture is asked.
    int CheckAutoSuspend();
    // Slot of the renderer's suspend-all signal; returns 0.
    int OnSuspendAll();

    IRenderer* GetRenderer() const { return m_renderer; }
    // Device data exist, or the texture counts as created while suspended.
    bool IsCreated() const { return m_created.load(std::memory_order_acquire); }
    bool IsSuspended() const { return m_suspended.load(std::memory_order_acquire); }
    bool CanSuspend() const { return m_canSuspend.load(std::memory_order_acquire); }
    std::int32_t GetAutoSuspendMode() const { return m_autoSuspendMode.load(std::memory_order_acquire); }
    // The shared tick count when the texture was last used.
    std::uint32_t GetLastUse() const { return m_lastUse.load(std::memory_order_acquire); }
    const std::wstring& GetFileName() const { return m_fileName; }

protected:
    // Frees the device data; called under the suspension lock.
    virtual void suspendImpl() = 0;
    // Rebuilds the device data; called under the suspension lock with the texture already
    // marked not suspended, so that the creation it runs makes device data. A failure is the
    // back-end's to log: the texture then stays without data.
    virtual bool resumeImpl() = 0;

    // True while the device data are in use and must not be freed (a locked 2D texture).
    virtual bool IsInUse() const { return false; }
    // Whoever starts to use the device data holds this while it does, so that no suspension
    // comes between the resume and the use. Always taken before a pixel lock.
    SuspensionLock& GetSuspensionLock() const { return m_suspensionLock; }

    void SetCreated(bool created);
    void SetFileName(const std::wstring& fileName) { m_fileName = fileName; }
    // The back-end calls this whenever it hands out its device data for drawing.
    void MarkUsed();

private:
    void ConnectToRenderer();
    void ConnectTextureCheck();
    void LogSlots(const wchar_t* method) const;

    IRenderer* m_renderer;
    std::atomic<bool> m_created{false};
    std::wstring m_fileName;
    std::atomic<bool> m_suspended;
    std::atomic<bool> m_canSuspend{true};
    std::atomic<std::int32_t> m_autoSuspendMode{kAutoSuspendDefault};
    std::atomic<std::uint32_t> m_lastUse;
    // Made, resumed or handed out for drawing since the last texture check.
    std::atomic<bool> m_usedSinceCheck{true};
    std::atomic<bool> m_useDefaultIdleTime{true};
    // Milliseconds.
    std::atomic<std::int32_t> m_ownIdleTime{0};
    std::atomic<std::uint32_t> m_slotMask{1};
    mutable SuspensionLock m_suspensionLock;
};

} // namespace Engine
