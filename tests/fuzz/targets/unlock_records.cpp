// Unlock records: every child "CHANGE" of the input's root is read as a change record and applied
// to one unlock manager, every child "CONDITION" read as a condition and evaluated against it,
// in file order; evaluating never makes an unlock, and every unlock counts as unlocked exactly
// while its counter reaches 1.
#include <cstddef>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "misc/UnlockManager.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    Misc::UnlockManager manager;
    manager.SetPublishEvents(true);
    for (const Engine::XML::Node& child : root.GetChildNodes()) {
        if (child.GetName() == L"CHANGE") {
            Misc::UnlockChange change;
            change.Load(child);
            manager.ApplyChange(change);
        } else if (child.GetName() == L"CONDITION") {
            Misc::UnlockCondition condition;
            condition.Load(child);
            const std::size_t before = manager.GetAll().size();
            manager.CheckCondition(condition);
            Fuzz::Check(manager.GetAll().size() == before, "a condition makes no unlock");
        }
    }
    for (const auto& unlock : manager.GetAll())
        Fuzz::Check(unlock->IsUnlocked() == (unlock->GetCounter() >= 1), "unlocked while the counter reaches 1");
}

const Fuzz::Registration kTarget{"unlock_records", Run};

} // namespace
