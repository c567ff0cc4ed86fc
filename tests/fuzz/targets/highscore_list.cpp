// Highscore lists: the input's root read as a list of "HIGHSCORE" entries (with their
// statistics) into a list of five and into one of a hundred. Each must come out sorted, highest
// first, and within its maximum; saved and read back through a node, the list of five must hold
// the same entries.
#include <cstddef>
#include <cstdint>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "misc/BaseHighscore.h"
#include "misc/BaseStatistik.h"
#include "misc/HighscoreList.h"

namespace {

using Highscores = Misc::HighscoreList<Misc::BaseHighscore>;

void CheckSorted(const Highscores& list)
{
    Fuzz::Check(list.GetCount() <= list.GetMaxCount(), "a list keeps at most its maximum");
    for (std::size_t i = 1; i < list.GetCount(); ++i)
        Fuzz::Check(!(list.GetEntries()[i - 1]->GetScore() < list.GetEntries()[i]->GetScore()),
                    "a list is sorted, highest first");
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    Highscores five;
    five.Load(root);
    CheckSorted(five);
    Highscores hundred(100);
    hundred.Load(root);
    CheckSorted(hundred);

    Engine::XML::Node saved(L"HIGHSCORES");
    five.Save(saved);
    Highscores again;
    again.Load(saved);
    Fuzz::Check(again.GetCount() == five.GetCount(), "a saved list reads back whole");
    for (std::uint32_t i = 0; i < again.GetCount() && i < five.GetCount(); ++i) {
        const auto& before = *five.GetHighscore(i);
        const auto& after = *again.GetHighscore(i);
        Fuzz::Check(before.GetName() == after.GetName() && before.GetYear() == after.GetYear() &&
                        before.GetSecond() == after.GetSecond() &&
                        before.GetStatistik()->GetValues().size() == after.GetStatistik()->GetValues().size(),
                    "a saved entry reads back as it was");
        Fuzz::Check(before.GetScore() == after.GetScore() || before.GetScore() != before.GetScore(),
                    "a saved score reads back exactly");
    }
}

const Fuzz::Registration kTarget{"highscore_list", Run};

} // namespace
