#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "misc/Unlock.h"
#include "misc/UnlockChange.h"
#include "misc/UnlockCondition.h"

namespace Misc {

// Every unlock by name. Evaluates conditions against them and applies change records to them;
// an unlock comes into existence with the first change that names it (a condition never makes
// one) and lives as long as the manager. States are kept in memory only.
//
// Every change reaches the manager's LockChanged, a debug line (detail 4) in
// "Logs\UnlockManager.log" (category "UNLOCK") and, with the publish switch on, the engine's
// event signal as ("UNLOCK_MANAGER", "ON_LOCK_CHANGED", the unlock's name as a
// const std::wstring*, valid during the emission). Update path only.
class UnlockManager : public Engine::BaseManagerSharedPtr<Unlock> {
public:
    // The forwarded LockChanged of every unlock the manager made: (unlock, unlocked).
    SigSlot::signal2<Unlock&, const bool&> LockChanged;

    UnlockManager();
    ~UnlockManager() override;

    // Changes nothing. Every sub-condition is evaluated.
    bool CheckCondition(const UnlockCondition& condition) const;
    // For each name in order by the record's type, then every sub-change in order. Each change
    // emits the unlock's LockChanged, also when the value stayed; a type outside the table
    // changes nothing.
    void ApplyChange(const UnlockChange& change);
    // The unlock of that name unchanged, else a new one with that counter, registered and
    // announced.
    std::shared_ptr<Unlock> GetOrCreateUnlock(const std::wstring& name, std::int32_t counter, bool temporary,
                                              std::int32_t resetValue);

    // Connected to every unlock the manager made. Returns 0.
    int onLockChangedPriv(Unlock& unlock, const bool& unlocked);

    // Off at construction.
    bool IsPublishingEvents() const { return m_publishEvents; }
    void SetPublishEvents(bool publish) { m_publishEvents = publish; }

private:
    bool CheckEntry(const UnlockConditionEntry& entry) const;
    // Registers the unlock; when that succeeds, connects it, sets its counter and announces it.
    void Register(const std::shared_ptr<Unlock>& unlock, std::int32_t counter);
    static void Announce(Unlock& unlock);

    bool m_publishEvents = false;
};

} // namespace Misc
