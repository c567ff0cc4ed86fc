// The bundled tile sets, on a real device (the software renderer when there is no GPU):
//   - the catalog's tile-set list loaded into fresh game options, every texture decoded and
//     uploaded (median of the runs; budget 30 ms a set);
//   - a tile set switch: every texture's mask and the tile-set-changed signal, with a receiver
//     (budget 20 us);
//   - the matching rule by kind names, every pair of the set's kinds (budget 250 ns a pair).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "support/ContentFolder.h"
#include "support/Measure.h"

namespace {

// The first run (image codec and driver start-up) is not counted.
constexpr int kLoadRuns = 15;
constexpr double kLoadBudgetMsPerSet = 30.0;
constexpr int kSwitches = 2000;
constexpr double kSwitchBudgetUs = 20.0;
constexpr int kMatchRounds = 200;
constexpr double kMatchBudgetNs = 250.0;

using Clock = std::chrono::steady_clock;

class Receiver : public SigSlot::has_slots {
public:
    int onChanged(Mahjongg::SteinSet&)
    {
        ++changes;
        return 0;
    }
    int changes = 0;
};

// Every tile-set list of the catalog into the options.
bool LoadCatalog(Mahjongg::MahjonggPropertys& options)
{
    Engine::XML::Node catalog;
    if (!Engine::XML::NodeFile::Load(catalog, L"Stones.stn"))
        return false;
    for (const Engine::XML::Node* setFile : catalog.GetChildren(L"SET_FILE")) {
        Engine::XML::Node list;
        if (!Engine::XML::NodeFile::LoadDescribed(list, *setFile))
            return false;
        options.LoadSteinSets(list);
    }
    return options.HasActualSteinSet();
}

} // namespace

int main()
{
    D3D9Test::OffscreenDevice device;
    if (!device.started) {
        std::fprintf(stderr, "tile sets: no device\n");
        return 1;
    }
    Engine::IRenderer& renderer = *device.renderer;
    const TestSupport::ContentFolder content(0);
    Engine::TextureManager::SuspendOnTexLoad = false;

    std::vector<double> loads;
    std::size_t textures = 0;
    std::size_t sets = 0;
    for (int run = 0; run <= kLoadRuns; ++run) {
        Mahjongg::MahjonggPropertys options(renderer);
        const auto start = Clock::now();
        const bool loaded = LoadCatalog(options);
        if (run > 0)
            loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const auto manager = options.GetTextureManager().lock();
        textures = manager ? manager->GetAllTexture2D().size() : 0;
        sets = options.GetSteinSets().size();
        options.ReleaseTextureManager();
        if (!loaded || textures == 0) {
            std::fprintf(stderr, "the bundled tile sets did not load (run scripts/build first)\n");
            return 1;
        }
    }
    const double loadMs = BenchSupport::Median(loads);
    const double loadBudgetMs = kLoadBudgetMsPerSet * static_cast<double>(sets);

    Mahjongg::MahjonggPropertys options(renderer);
    LoadCatalog(options);
    const std::shared_ptr<Mahjongg::SteinSet> set = options.GetActualSteinSet();
    const std::wstring name = set->GetName();
    Receiver receiver;
    options.SteinSetChanged.connect(&receiver, &Receiver::onChanged);
    auto start = Clock::now();
    for (int i = 0; i < kSwitches; ++i)
        options.SetActualSteinSet(name);
    const double switchUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kSwitches;

    std::vector<std::wstring> names;
    for (const auto& kind : set->GetTyps())
        names.push_back(kind->GetName());
    std::size_t matches = 0;
    start = Clock::now();
    for (int round = 0; round < kMatchRounds; ++round) {
        for (const std::wstring& first : names) {
            for (const std::wstring& second : names)
                matches += set->Matches(first, second) ? 1 : 0;
        }
    }
    const double pairs = static_cast<double>(kMatchRounds) * static_cast<double>(names.size() * names.size());
    const double matchNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / pairs;

    std::printf("tile sets: %zu kinds, %zu textures\n", names.size(), textures);
    std::printf("  tile-set list loaded, every texture decoded: %.2f ms for %zu sets (budget %.0f ms)\n", loadMs, sets,
                loadBudgetMs);
    std::printf("  tile set switch: %.2f us (budget %.0f us), %d signals\n", switchUs, kSwitchBudgetUs,
                receiver.changes);
    std::printf("  matching rule: %.1f ns a pair (budget %.0f ns), %zu matching pairs a round\n", matchNs,
                kMatchBudgetNs, matches / kMatchRounds);
    if (loadMs > loadBudgetMs || switchUs > kSwitchBudgetUs || matchNs > kMatchBudgetNs) {
        std::printf("OVER BUDGET\n");
        return 1;
    }
    return 0;
}
