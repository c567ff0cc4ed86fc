#pragma once

#include <memory>

#include "mahjongg/shell/Stones.h"
#include "misc/BaseProfil.h"
#include "misc/ValueSelectManager.h"

namespace Mahjongg {

class MahjonggPropertys;

// The catalog of tile sets from "Stones*.stn": item nodes "STONES", the selection kept in the
// profile variable "STONES"; selecting an item makes its set the game options' actual one.
class StonesManager : public Misc::ValueSelectManager<Stones, Misc::BaseProfil> {
public:
    static constexpr const wchar_t* kVariableName = L"STONES";

    explicit StonesManager(std::shared_ptr<MahjonggPropertys> options);

    // The texture and animation lists, the tile-set lists ("SET_FILE") into the game options,
    // then the items. A list file that does not load is skipped.
    void Load(const Engine::XML::Node& node) override;
    // A tile set that holds the game options.
    ItemPtr CreateItem() override;

    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }

private:
    std::shared_ptr<MahjonggPropertys> m_options;
};

} // namespace Mahjongg
