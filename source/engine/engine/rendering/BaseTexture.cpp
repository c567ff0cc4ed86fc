#include "engine/engine/rendering/BaseTexture.h"

#include <cwchar>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeCounter.h"
#include "engine/engine/foundation/UpdateClock.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/rendering/internal/HexText.h"
#include "platform/kernel/SlimReaderWriterLock.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"BaseTexture", L"TEXTURE");

std::uint32_t Now()
{
    return TextureManager::SharedTickCount().load(std::memory_order_acquire);
}

std::uint32_t SlotBit(std::uint32_t slot)
{
    return 1u << (slot % 32);
}

} // namespace

void BaseTexture::SuspensionLock::lock()
{
    if (m_mutex.try_lock())
        return;
    Platform::BeforeBlocking();
    m_mutex.lock();
}

BaseTexture::BaseTexture(IRenderer* renderer)
    : NamedObject(std::wstring())
    , m_renderer(renderer)
    , m_suspended(TextureManager::SuspendOnTexCreate.load())
    , m_lastUse(Now())
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << L"Engine::BaseTexture::BaseTexture" << L" " << GetName();
    ConnectToRenderer();
}

// The receiver part starts unconnected: the connections are made here, not copied.
BaseTexture::BaseTexture(const BaseTexture& other)
    : NamedObject(other)
    , SigSlot::has_slots()
    , m_renderer(other.m_renderer)
    , m_suspended(other.IsSuspended())
    , m_canSuspend(other.CanSuspend())
    , m_autoSuspendMode(other.GetAutoSuspendMode())
    , m_lastUse(other.GetLastUse())
    , m_useDefaultIdleTime(other.m_useDefaultIdleTime.load())
    , m_ownIdleTime(other.m_ownIdleTime.load())
    , m_slotMask(other.m_slotMask.load())
{
    ConnectToRenderer();
}

BaseTexture::~BaseTexture()
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get()
            << L"Engine::BaseTexture::~BaseTexture" << L" " << GetID() << L" " << GetName();
    // Also safe when a signal went first: each side forgets the other when it goes.
    disconnect_all();
}

void BaseTexture::ConnectToRenderer()
{
    if (m_renderer == nullptr)
        return;
    m_renderer->SuspendAllSignal.connect(this, &BaseTexture::OnSuspendAll, SigSlot::kDefaultPriority);
    if (IsAutoSuspend())
        ConnectTextureCheck();
}

void BaseTexture::ConnectTextureCheck()
{
    MarkUsed();
    if (m_renderer != nullptr)
        m_renderer->TextureCheckSignal.connect(this, &BaseTexture::CheckAutoSuspend, SigSlot::kDefaultPriority);
}

void BaseTexture::MarkUsed()
{
    m_lastUse.store(Now(), std::memory_order_release);
    m_usedSinceCheck.store(true, std::memory_order_release);
}

void BaseTexture::SetCreated(bool created)
{
    m_created.store(created, std::memory_order_release);
    if (created)
        MarkUsed();
}

void BaseTexture::Suspend()
{
    std::lock_guard lock(m_suspensionLock);
    if (!CanSuspend() || IsSuspended() || IsInUse())
        return;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << L"Engine::BaseTexture::Suspend" << L" " << GetID() << L" " << GetName();
    const LogIndentScope indent;
    suspendImpl();
    m_suspended.store(true, std::memory_order_release);
}

void BaseTexture::Resume()
{
    if (!IsSuspended())
        return;
    TimeCounter stopwatch;
    stopwatch.Init(true);
    double seconds = 0.0;
    {
        const LogIndentScope indent;
        std::lock_guard lock(m_suspensionLock);
        // Another thread may have resumed it while this one waited for the lock.
        if (!IsSuspended())
            return;
        m_suspended.store(false, std::memory_order_release);
        resumeImpl();
        MarkUsed();
        stopwatch.Sample();
        seconds = stopwatch.GetRealStep();
        if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
            Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << L"Engine::BaseTexture::Resume" << L" " << GetID()
                                                              << L" " << GetName() << L" " << seconds << L"s";
    }
    if (TextureManager::ModifyInternalTimerOnResume.load()) {
        if (TimeCounter* updateClock = GetUpdateClock())
            updateClock->AddCorrection(seconds);
    }
}

void BaseTexture::SetCanSuspend(bool canSuspend)
{
    if (m_canSuspend.exchange(canSuspend, std::memory_order_acq_rel) == canSuspend)
        return;
    if (!canSuspend)
        Resume();
}

void BaseTexture::SetAutoSuspend(bool on)
{
    if (m_renderer != nullptr)
        m_renderer->TextureCheckSignal.disconnect(this);
    if (on)
        ConnectTextureCheck();
    m_autoSuspendMode.store(on ? kAutoSuspendOn : kAutoSuspendOff, std::memory_order_release);
}

bool BaseTexture::IsAutoSuspend() const
{
    const std::int32_t mode = GetAutoSuspendMode();
    return mode == kAutoSuspendOn || (mode == kAutoSuspendDefault && TextureManager::DefaultAutoSuspend.load());
}

std::uint32_t BaseTexture::GetAutoSuspendSlots() const
{
    return m_slotMask.load(std::memory_order_acquire);
}

void BaseTexture::AutoSuspendSlots(std::uint32_t mask)
{
    m_slotMask.store(mask, std::memory_order_release);
    LogSlots(L"Engine::BaseTexture::AutoSuspendSlots");
}

bool BaseTexture::IsInAutoSuspendSlot(std::uint32_t slot) const
{
    return (GetAutoSuspendSlots() & SlotBit(slot)) != 0;
}

void BaseTexture::AutoSuspendSlot(bool on, std::uint32_t slot)
{
    if (on)
        m_slotMask.fetch_or(SlotBit(slot), std::memory_order_acq_rel);
    else
        m_slotMask.fetch_and(~SlotBit(slot), std::memory_order_acq_rel);
    LogSlots(L"Engine::BaseTexture::AutoSuspendSlot");
}

void BaseTexture::LogSlots(const wchar_t* method) const
{
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L2))
        Log(s_log, LogSeverity::INFO, LogLevel::L2).Get()
            << method << L" " << GetName() << L" AutoSuspendSlot: " << ToHexText(GetAutoSuspendSlots());
}

int BaseTexture::CheckAutoSuspend()
{
    bool idle = false;
    {
        std::lock_guard lock(m_suspensionLock);
        // Without device data there is nothing to free: a texture being made is left alone.
        if (!IsCreated() || !CanSuspend() || IsSuspended() || !IsAutoSuspend())
            return 0;
        // The shared tick count may have been stale for long when the texture was marked (a
        // check held up by a long load or a busy loop): a use since the last check counts as a
        // use at this one.
        if (m_usedSinceCheck.exchange(false, std::memory_order_acq_rel)) {
            m_lastUse.store(Now(), std::memory_order_release);
            return 0;
        }
        const std::int32_t limit =
            m_useDefaultIdleTime.load() ? TextureManager::DefaultAutoSuspendTime.load() : m_ownIdleTime.load();
        // The elapsed time, not "last use < now - limit": that wraps while the tick count is
        // below the limit and when the tick count itself wraps, and would suspend every texture.
        const std::uint32_t elapsed = Now() - GetLastUse();
        const std::uint32_t idleLimit = limit > 0 ? static_cast<std::uint32_t>(limit) : 0u;
        idle = elapsed > idleLimit &&
               (GetAutoSuspendSlots() & TextureManager::ActiveAutoSuspendSlots.load(std::memory_order_acquire)) != 0;
    }
    if (idle)
        Suspend();
    return 0;
}

int BaseTexture::OnSuspendAll()
{
    Suspend();
    return 0;
}

void BaseTexture::Save(XML::Node& node) const
{
    NamedObject::Save(node);
    const std::int32_t mode = GetAutoSuspendMode();
    if (mode != kAutoSuspendDefault)
        node.AddAttribute(XML::Attribute(L"AUTO_SUSPEND", mode == kAutoSuspendOn));
    if (!CanSuspend())
        node.AddAttribute(XML::Attribute(L"CAN_SUSPEND", false));
    if (!m_useDefaultIdleTime.load())
        node.AddAttribute(XML::Attribute(L"AUTO_SUSPEND_TIME", m_ownIdleTime.load()));
    if (GetAutoSuspendSlots() != 1)
        node.AddAttribute(XML::Attribute(L"AUTO_SUSPEND_SLOTS", GetAutoSuspendSlots()));
}

bool BaseTexture::Load(const XML::Node& node)
{
    const bool named = NamedObject::Load(node);
    bool flag = false;
    if (node.GetAttribute(flag, L"AUTO_SUSPEND"))
        SetAutoSuspend(flag);
    if (node.GetAttribute(flag, L"SUSPEND_ON_CREATE"))
        m_suspended.store(flag, std::memory_order_release);
    if (node.GetAttribute(flag, L"CAN_SUSPEND"))
        SetCanSuspend(flag);
    std::int32_t idleTime = 0;
    if (node.GetAttribute(idleTime, L"AUTO_SUSPEND_TIME")) {
        m_ownIdleTime.store(idleTime);
        m_useDefaultIdleTime.store(false);
    }
    if (const XML::Attribute* slots = node.FindAttribute(L"AUTO_SUSPEND_SLOTS"))
        m_slotMask.store(static_cast<std::uint32_t>(std::wcstoll(slots->GetText().c_str(), nullptr, 10)));
    return named;
}

} // namespace Engine
