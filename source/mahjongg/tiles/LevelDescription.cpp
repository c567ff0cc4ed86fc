/*
 * Fills a level description from its XML node, starting from the defaults so that nothing of a
 * previously loaded level remains.
 */
#include "mahjongg/tiles/LevelDescription.h"

#include "engine/engine/foundation/Node.h"

namespace Mahjongg {
namespace {

// Reads through an unsigned temporary, so a missing key leaves the caller's default, such as -1,
// untouched.
void ReadInteger(const Engine::XML::Node& node, const wchar_t* key, std::int32_t& value)
{
    std::uint32_t read = 0;
    if (node.GetAttribute(read, key))
        value = static_cast<std::int32_t>(read);
}

} // namespace

// The reset also clears the fields the node never supplies, such as the statistics, the tutorial
// name and the combo length, so callers must set those after Load.
void LevelDescription::Load(const Engine::XML::Node& node)
{
    *this = LevelDescription();
    node.GetAttribute(levelFile, L"LEVEL_FILE");
    if (const Engine::XML::Node* files = node.GetChild(L"ADDITIONAL_FILES"))
        files->ForEachProperty(additionalFiles);
    node.GetAttribute(normalStonesOnly, L"NORMAL_STONES_ONLY");
    node.GetAttribute(autoMix, L"AUTO_MIX");
    node.GetAttribute(checkGoalsOnly, L"CHECK_GOALS_ONLY");
    ReadInteger(node, L"MAX_STONES", maxStones);
    std::wstring typeName;
    // Without the key the type stays NORMAL from the reset.
    if (node.GetAttribute(typeName, L"TYPE"))
        type = LevelType::FromString(typeName);
    node.GetAttribute(dragonSpeed, L"DRAGON_SPEED");
    node.GetFloatValues(L"DRAGON_SPEED_FIRST_TILE", dragonSpeedFirstTile, false);
    node.GetAttribute(dragonTileSize, L"DRAGON_TILE_SIZE");
    ReadInteger(node, L"DRAGON_MAX_SPEED_AT", dragonMaxSpeedAt);
    node.GetAttribute(dragonRandom, L"DRAGON_RANDOM");
    ReadInteger(node, L"PHARAO_STONE_COUNT", pharaoStoneCount);
    node.GetAttribute(pharaoInitScore, L"PHARAO_INIT_SCORE");
    node.GetAttribute(pharaoPointsMode, L"PHARAO_POINTS_MODE");
}

} // namespace Mahjongg
