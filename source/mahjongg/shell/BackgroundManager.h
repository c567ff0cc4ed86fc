#pragma once

#include "mahjongg/shell/Background.h"
#include "misc/BaseProfil.h"
#include "misc/ValueSelectManager.h"

namespace Mahjongg {

// The catalog of backgrounds from "backgrounds*.bg": item nodes "BACKGROUND", the selection kept
// in the profile variable "BACKGROUND".
class BackgroundManager : public Misc::ValueSelectManager<Background, Misc::BaseProfil> {
public:
    static constexpr const wchar_t* kVariableName = L"BACKGROUND";

    BackgroundManager();

    // The texture lists ("TEXTURE_FILE") and animation lists ("ANIMATION_FILE") the node names,
    // then the items. A list file that does not load is skipped.
    void Load(const Engine::XML::Node& node) override;
};

// The "TEXTURE_FILE" lists of a catalog node into the engine's texture manager, then its
// "ANIMATION_FILE" lists into the engine's animation manager; lists that do not load are skipped.
void LoadCatalogLists(const Engine::XML::Node& node);

} // namespace Mahjongg
