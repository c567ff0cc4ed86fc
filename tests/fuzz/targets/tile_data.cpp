// The game's tile data: a node file read as a tile set, as a tile-set list (its "STEINSET_FILE"
// entries and the texture lists they name are served from memory), as game options (loaded,
// saved and read back) and as a level description. The input is cut at each "\n==>\n" into the
// node file and files "1.xml", "2.xml", ...
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"

namespace {

using Mahjongg::SteinSet;
using Mahjongg::SteinTyp;

// The node file counts as one of the eight, so at most seven pieces become named files.
constexpr std::size_t kMaxFiles = 8;
// Kinds whose pairs are tried against each other.
constexpr std::size_t kPairedKinds = 32;

void CheckSet(const SteinSet& set)
{
    // The loop includes END itself, so the lookups are also tried with the closing value of the
    // range.
    for (std::int32_t role = SteinTyp::NORMAL; role <= SteinTyp::END; ++role) {
        for (const bool reverse : {false, true}) {
            // The chain restarts at 0 for each role and direction, so a first slice that begins
            // anywhere else fails. Slices 0 to 0.3 and 0.3 to 1 pass; 0 to 0.3 and 0.4 to 1 do
            // not.
            float previous = 0.0f;
            for (const SteinSet::DepthTexture& slice : set.GetDepthTextures(role, reverse)) {
                Fuzz::Check(slice.from == previous, "each slice starts where the one before it ends");
                // Written as a negation, this lets a NaN end through, since comparing with NaN is
                // false. A slice after it would still fail the check above, because nothing equals
                // NaN. Slices of no width pass too.
                Fuzz::Check(!(slice.to < previous), "slices are sorted by their end");
                previous = slice.to;
            }
            // The results are dropped: the lookup only has to return for positions below, on,
            // inside and above the range and for NaN, even when there are no slices.
            for (const float position : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
                set.GetDepthTexture(role, reverse, position);
        }
    }
    const SteinSet::Kinds& kinds = set.GetTyps();
    SteinSet::Kinds same;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& kind = kinds[i];
        Fuzz::Check(set.GetTyp(kind->GetName()) == kind, "a kind is found under its name");
        Fuzz::Check(set.Matches(kind->GetName(), kind->GetName()), "a kind matches itself");
        set.GetSameTyps(same, kind, true);
        Fuzz::Check(same.size() % 2 == 0 && !same.empty(), "the deal gets pairs");
        Fuzz::Check(set.GetRandomSameTyp(kind) != nullptr, "a kind has a partner in its set");
        // The test on i sits in the loop condition, so kinds past the first 32 skip the loop
        // altogether. That caps the work at 32 x 32 = 1024 comparisons however many kinds a file
        // lists.
        for (std::size_t j = 0; i < kPairedKinds && j < std::min(kinds.size(), kPairedKinds); ++j)
            Fuzz::Check(set.Matches(kind->GetName(), kinds[j]->GetName()) ==
                            set.Matches(kinds[j]->GetName(), kind->GetName()),
                        "matching is symmetric");
    }
}

// Either value may be the larger one, so the bounds are ordered first: low 8 and high 2 accept a
// current value from 2 to 8.
void CheckTriple(const Mahjongg::SettingTriple<std::uint32_t>& triple)
{
    Fuzz::Check(triple.current >= std::min(triple.low, triple.high) &&
                    triple.current <= std::max(triple.low, triple.high),
                "a slice setting lies between its two values");
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    // Piece 0 is the node file, so numbering starts at 1 and piece 1 becomes "1.xml". The files
    // are put in place before any set is loaded, because the sets look them up by name while
    // loading.
    for (std::size_t i = 1; i < pieces.size() && i < kMaxFiles; ++i)
        files->Put(std::to_wstring(i) + L".xml", std::vector<std::uint8_t>(pieces[i].begin(), pieces[i].end()));
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;

    auto textures = std::make_shared<TestSupport::CpuTextureManager>();
    SteinSet set(root, textures);
    CheckSet(set);
    set.SetActive(true);
    set.SetActive(false);

    TestSupport::CpuRenderer renderer;
    Mahjongg::MahjonggPropertys options(renderer);
    options.LoadSteinSets(root);
    for (const auto& [name, loaded] : options.GetSteinSets())
        CheckSet(*loaded);
    options.Load(root);
    Fuzz::Check(options.HasActualSteinSet() == !options.GetSteinSets().empty(), "a loaded set is current");
    // The factors go below 0, above 1 and to NaN, and the order jumps about. Each triple must stay
    // within its bounds after every one of them.
    for (const float factor : {0.5f, 0.0f, 1.0f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        options.SetSliceQuality(factor);
        CheckTriple(options.GetSliceEveryNPixel());
        CheckTriple(options.GetMaxSlices());
        CheckTriple(options.GetMinSlices());
    }

    // The comparison is between two saves and not with the input, which may hold anything. The
    // first save writes what loading made of the input, and loading that and saving again must
    // give the same text.
    Engine::XML::Node saved(L"PROPERTYS");
    options.Save(saved);
    options.Load(saved);
    Engine::XML::Node again(L"PROPERTYS");
    options.Save(again);
    Fuzz::Check(Engine::XML::NodeFile::ToText(saved) == Engine::XML::NodeFile::ToText(again),
                "saved options read back as they were");
    options.ReleaseTextureManager();

    Mahjongg::LevelDescription description;
    description.Load(root);
}

const Fuzz::Registration kTarget{"tile_data", Run};

} // namespace
