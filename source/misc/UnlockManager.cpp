/*
 * Keeps progress counters by name, tests them against condition trees and alters them through
 * change records. Checking only reads. A change looks up its unlock, sets the counter and
 * announces it, while a missing unlock is created and passes through Register, which connects it
 * first. An announcement travels from the unlock's own signal into onLockChangedPriv and from
 * there to the manager's signal and, when switched on, the engine's event signal. Listeners
 * therefore run in the middle of ApplyChange, before the remaining names and sub-changes.
 */
#include "misc/UnlockManager.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/resources/MyEngine.h"

namespace Misc {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"UnlockManager", L"UNLOCK");

const std::wstring kEventSender = L"UNLOCK_MANAGER";
const std::wstring kEventName = L"ON_LOCK_CHANGED";

// Counters add as a 32-bit register does: past the largest value the sum wraps to the smallest.
std::int32_t WrappingAdd(std::int32_t left, std::int32_t right)
{
    // Signed overflow is undefined in C++, so the sum is formed unsigned: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right));
}

// Combines a running result with one more value: all must hold, or any.
bool Combine(bool result, bool value, bool all)
{
    return all ? result && value : result || value;
}

} // namespace

UnlockManager::UnlockManager() = default;

UnlockManager::~UnlockManager()
{
    // GetOrCreateUnlock hands out shared pointers, so an unlock can outlive the manager; its
    // signal must not call into a destroyed object.
    disconnect_all();
}

bool UnlockManager::CheckEntry(const UnlockConditionEntry& entry) const
{
    const std::shared_ptr<Unlock> unlock = Get(entry.name);
    const std::int32_t v = entry.value;
    // These answers are the second switch worked out for counter 0 and threshold 1. GREATER with v
    // = -2 holds because 0 > -2, and AND cannot hold because 0 & v is 0.
    if (!unlock) {
        switch (entry.type) {
        case UnlockConditionType::UNLOCKED: return false;
        case UnlockConditionType::LOCKED: return true;
        case UnlockConditionType::SAME: return v == 0;
        case UnlockConditionType::GREATER: return v < 0;
        case UnlockConditionType::SMALLER: return v > 0;
        case UnlockConditionType::GREATER_SAME: return v <= 0;
        case UnlockConditionType::SMALLER_SAME: return v >= 0;
        case UnlockConditionType::OR: return v != 0;
        case UnlockConditionType::AND: return false;
        case UnlockConditionType::NOR: return v == 0;
        case UnlockConditionType::NAND: return true;
        }
        return false;
    }
    const std::int32_t c = unlock->GetCounter();
    switch (entry.type) {
    case UnlockConditionType::UNLOCKED: return c >= unlock->GetThreshold();
    case UnlockConditionType::LOCKED: return c < unlock->GetThreshold();
    case UnlockConditionType::SAME: return c == v;
    case UnlockConditionType::GREATER: return c > v;
    case UnlockConditionType::SMALLER: return c < v;
    case UnlockConditionType::GREATER_SAME: return c >= v;
    case UnlockConditionType::SMALLER_SAME: return c <= v;
    // OR fails only when counter and value are both 0, while AND needs a shared bit: with c = 4
    // and v = 3, OR holds and AND does not.
    case UnlockConditionType::OR: return (c | v) != 0;
    case UnlockConditionType::AND: return (c & v) != 0;
    case UnlockConditionType::NOR: return (c | v) == 0;
    case UnlockConditionType::NAND: return (c & v) == 0;
    }
    // A type outside the listed ones fails the entry, whether or not the unlock exists.
    return false;
}

bool UnlockManager::CheckCondition(const UnlockCondition& condition) const
{
    // The start must be neutral for Combine: true when all must hold, false when one is enough. An
    // empty list counts as fulfilled in both modes, so a condition without entries and
    // sub-conditions holds.
    bool entries = condition.allEntries || condition.entries.empty();
    for (const UnlockConditionEntry& entry : condition.entries)
        entries = Combine(entries, CheckEntry(entry), condition.allEntries);
    bool subs = condition.allSubConditions || condition.subConditions.empty();
    for (const UnlockCondition& sub : condition.subConditions) {
        const bool value = CheckCondition(sub);
        subs = Combine(subs, value, condition.allSubConditions);
    }
    return entries && subs;
}

void UnlockManager::ApplyChange(const UnlockChange& change)
{
    for (const std::wstring& name : change.names) {
        // Looked up again for each name, so a repeated name builds on its earlier change: INC by 2
        // with the same new name listed twice creates it at 2, then raises it to 4.
        std::shared_ptr<Unlock> unlock = Get(name);
        switch (change.type) {
        case UnlockChangeType::CHANGE:
            if (!unlock) {
                // The typed zero selects the constructor that takes a bool; a plain 0 would make
                // the call ambiguous between the two.
                unlock = std::make_shared<Unlock>(name, change.unlock, change.temporary, std::uint8_t{0});
                Register(unlock, change.unlock ? unlock->GetThreshold() : unlock->GetResetValue());
                // Register has announced the new unlock already, so the Announce after the switch
                // is skipped.
                continue;
            }
            // Unlocking sets the counter instead of raising it, so a counter of 5 drops to the
            // threshold 1.
            unlock->SetCounter(change.unlock ? unlock->GetThreshold() : unlock->GetResetValue());
            break;
        case UnlockChangeType::INC:
            if (!unlock) {
                Register(std::make_shared<Unlock>(name, change.counter, change.temporary, 0), change.counter);
                continue;
            }
            unlock->SetCounter(WrappingAdd(unlock->GetCounter(), change.counter));
            break;
        case UnlockChangeType::SET:
            if (!unlock) {
                Register(std::make_shared<Unlock>(name, change.counter, change.temporary, 0), change.counter);
                continue;
            }
            unlock->SetCounter(change.counter);
            break;
        case UnlockChangeType::OR:
        case UnlockChangeType::AND:
        case UnlockChangeType::NOR:
        case UnlockChangeType::NAND: {
            // A missing unlock is announced with counter 0 here and again after the operation: OR
            // with 6 announces 0, then 6.
            if (!unlock)
                unlock = GetOrCreateUnlock(name, 0, change.temporary, 0);
            const std::int32_t c = unlock->GetCounter();
            const std::int32_t v = change.counter;
            // With c = 5 and v = 3, OR gives 7, AND gives 1, NOR gives 5 | -4 = -3, and NAND
            // clears the bits of v, giving 4.
            if (change.type == UnlockChangeType::OR)
                unlock->SetCounter(c | v);
            else if (change.type == UnlockChangeType::AND)
                unlock->SetCounter(c & v);
            else if (change.type == UnlockChangeType::NOR)
                unlock->SetCounter(c | ~v);
            else
                unlock->SetCounter(c & ~v);
            break;
        }
        default:
            continue;
        }
        Announce(*unlock);
    }
    // Runs whatever the record's own type was, and sees the counters its names have just left
    // behind.
    for (const UnlockChange& sub : change.subChanges)
        ApplyChange(sub);
}

std::shared_ptr<Unlock> UnlockManager::GetOrCreateUnlock(const std::wstring& name, std::int32_t counter, bool temporary,
                                                         std::int32_t resetValue)
{
    if (std::shared_ptr<Unlock> existing = Get(name))
        return existing;
    auto unlock = std::make_shared<Unlock>(name, counter, temporary, resetValue);
    Register(unlock, counter);
    return unlock;
}

void UnlockManager::Register(const std::shared_ptr<Unlock>& unlock, std::int32_t counter)
{
    if (!Add(unlock))
        return;
    // Connected before the announcement, so the creation itself reaches the manager's listeners.
    unlock->LockChanged.connect(this, &UnlockManager::onLockChangedPriv, SigSlot::kDefaultPriority);
    unlock->SetCounter(counter);
    Announce(*unlock);
}

void UnlockManager::Announce(Unlock& unlock)
{
    // The signal passes the state by reference. This local copy stays the same for all listeners
    // of one emission, even if one of them changes the counter.
    const bool unlocked = unlock.IsUnlocked();
    unlock.LockChanged.emit(unlock, unlocked);
}

int UnlockManager::onLockChangedPriv(Unlock& unlock, const bool& unlocked)
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get()
            << L"Misc::UnlockManager::onLockChangedPriv" << L" " << unlock.GetName() << L" " << (unlocked ? L"1" : L"0");
    // The manager's listeners come before the engine event. The publish switch is read after them,
    // so one of them can still turn that event on or off.
    LockChanged.emit(unlock, unlocked);
    if (m_publishEvents) {
        // The name is copied: a listener may rename the unlock during the emission.
        const std::wstring name = unlock.GetName();
        Engine::MyEngine::Instance().SignalEvent.emit(kEventSender, kEventName, &name);
    }
    return 0;
}

} // namespace Misc
