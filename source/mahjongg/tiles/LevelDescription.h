#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/tiles/LevelType.h"
#include "mahjongg/tiles/SteinTyp.h"

namespace Engine::XML {
class Node;
}

namespace Misc {
class BaseStatistik;
}

namespace Mahjongg {

// Which board a level plays, which kind of level it is and the tuning of that kind: the part
// of a level category node that describes its level. Integer keys are read as unsigned 32-bit
// numbers and stored as they are ("-1" reads as 4294967295 and is stored as -1).
struct LevelDescription {
    // "LEVEL_FILE"
    std::wstring levelFile;
    // The text values of the child "ADDITIONAL_FILES"; the pharaoh level reads the first four.
    std::vector<std::wstring> additionalFiles;
    // "NORMAL_STONES_ONLY": every tile's role reads as NORMAL.
    bool normalStonesOnly = false;
    // "AUTO_MIX": shuffle when no move is left, unless the game options force otherwise.
    bool autoMix = false;
    // "CHECK_GOALS_ONLY": the level is won when its goal tiles are gone.
    bool checkGoalsOnly = true;
    // "MAX_STONES": at most this many kind groups are dealt; -1 for no limit.
    std::int32_t maxStones = -1;
    // The owning category's statistics; never read from the node.
    std::shared_ptr<Misc::BaseStatistik> statistics;
    // "TYPE", a LevelType name or value.
    LevelType::Enumeration type = LevelType::NORMAL;
    // "DRAGON_SPEED"
    float dragonSpeed = 0.05f;
    // "DRAGON_SPEED_FIRST_TILE": one number sets both, a second one the second.
    std::array<float, 2> dragonSpeedFirstTile{0.15f, 0.6f};
    // "DRAGON_TILE_SIZE"
    float dragonTileSize = 0.1f;
    // "DRAGON_MAX_SPEED_AT"
    std::int32_t dragonMaxSpeedAt = 10;
    // "DRAGON_RANDOM"
    float dragonRandom = 0.0f;
    // "PHARAO_STONE_COUNT": -1 (and any count below it) for the number of the board's field places.
    std::int32_t pharaoStoneCount = -1;
    // "PHARAO_INIT_SCORE"
    std::uint32_t pharaoInitScore = 0;
    // "PHARAO_POINTS_MODE": factor on the points of a pair with a stone of the player's hand.
    float pharaoPointsMode = 1.0f;
    // Not read from the node.
    std::wstring note;
    // The tutorial strip the game shows for the level; set by the game, never read from the node.
    std::wstring tutorialName;
    // Set by the level from its board.
    std::int32_t stoneCount = 0;
    // Counted by the board reader, by SteinTyp.
    std::array<std::int32_t, SteinTyp::END> stonesPerTyp{};
    // The running level's combo length.
    std::uint32_t comboLength = 0;

    // Every field back to its default, then every key the node has.
    void Load(const Engine::XML::Node& node);
};

} // namespace Mahjongg
