// Statistic nodes: the root of a node file loaded into the middle statistic and the leaf of a
// three-level tree (values, and overrides from "OVERRIDE_CHANGETYPE"), every value of the leaf
// then changed by each rule in turn (forwarded at once, then held and flushed), and the leaf
// saved and loaded into a fresh statistic, which must hold every saved finite value exactly.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "misc/BaseStatistik.h"

namespace {

// Every rule, and one past them.
constexpr std::int32_t kChangeTypes = 10;

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::FromBytes(node, input, false))
        return;

    Misc::BaseStatistik root;
    Misc::BaseStatistik mid;
    Misc::BaseStatistik leaf;
    Misc::BaseStatistik sibling;
    mid.SetParent(&root);
    leaf.SetParent(&mid);
    sibling.SetParent(&mid);
    mid.Load(node);
    leaf.Load(node);
    if (const Engine::XML::Node* child = node.GetChild(L"SIBLING"))
        sibling.Load(*child);

    std::vector<std::wstring> names;
    for (const auto& [name, entry] : leaf.GetValues())
        names.push_back(name);
    for (std::int32_t type = 0; type < kChangeTypes; ++type) {
        mid.SetForwarding(type % 2 == 0);
        for (const std::wstring& name : names)
            leaf.ApplyChange(Misc::StatistikChange{name, leaf.GetValue(name) + type, type, true, type % 3 != 0});
        mid.FlushPending();
    }
    root.FlushPending();
    Fuzz::Check(root.GetPendingChanges().empty() && mid.GetPendingChanges().empty(), "flushing empties the lists");

    Engine::XML::Node saved(L"STATISTIK");
    leaf.Save(saved);
    Misc::BaseStatistik again;
    again.Load(saved);
    std::size_t persisted = 0;
    for (const auto& [name, entry] : leaf.GetValues()) {
        if (!entry.persist)
            continue;
        ++persisted;
        Fuzz::Check(again.HasValue(name), "a saved value loads");
        if (std::isfinite(entry.value))
            Fuzz::Check(again.GetValue(name) == entry.value, "a saved value loads as it was");
    }
    Fuzz::Check(again.GetValues().size() == persisted, "only persisted values are saved");
}

const Fuzz::Registration kTarget{"statistics_node", Run};

} // namespace
