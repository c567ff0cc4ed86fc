/*
 * Builds a playable dragon level from a row of tile entries and lets a test drive it by tile
 * index. The constructor prepares the level type and, on request, the GUI; Make then writes the
 * board file, creates the level and settles it. The other helpers dereference that level, so Make
 * has to run before them. Clicks travel from a board index to the tile's drawn face and on to the
 * level's own click handler.
 */
#pragma once
// Dragon levels on small boards: the classic fixture's files and tile sets, a GUI system that
// holds the segments' prefab (with a path across the top of an 800 x 600 screen, a picture of
// every body part and a fade), the level window with "DRAGON_HG", and clicks at a tile's face.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/DragonScreen.h"
#include "mahjongg/level/DragonTiles.h"
#include "mahjongg/level/DrawerWindows.h"

namespace DragonTest {

// Every tile matches every other.
constexpr std::string_view kOneKindSet = R"(<SET NAME="DRAGON_TEST" SIZE="10 20" SHIFT_IN_EBENE="8 16">
  <TYP NAME="K"/>
</SET>)";

// Places tile i at x = spacing * i, so Row(3) gives x = 0, 2 and 4 at the same y. A count of zero
// yields an empty string.
inline std::wstring Row(int count, float y = 0.0f, float spacing = 2.0f)
{
    std::wstring entries;
    for (int i = 0; i < count; ++i)
        entries += ClassicTest::Tile(spacing * static_cast<float>(i), y, 0, nullptr);
    return entries;
}

class DragonFixture : public ClassicTest::ClassicFixture {
public:
    explicit DragonFixture(std::string_view set = kOneKindSet, bool withScreen = false)
        : ClassicFixture(set)
    {
        description.type = Mahjongg::LevelType::DRAGON;
        // Casual mode is static and outlives a level, so it is cleared here and again in the
        // destructor to keep one test from affecting the next.
        Mahjongg::DragonLevel::SetCasualMode(false);
        // Without a screen, system and levelWindow stay null and Make hands the level a null
        // window.
        if (withScreen) {
            system = std::make_unique<Engine::GUISystem>();
            system->SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 800.0f, 600.0f)));
            Engine::XML::Node root;
            Engine::XML::NodeFile::Deserialize(root, DragonScreen(L"0.1", L"0.9", true));
            system->Load(root);
            levelWindow = system->GetWindows().at(0);
        }
    }
    ~DragonFixture()
    {
        dragon.reset();
        Mahjongg::DragonLevel::SetCasualMode(false);
    }
    DragonFixture(const DragonFixture&) = delete;
    DragonFixture& operator=(const DragonFixture&) = delete;

    Mahjongg::DragonLevel::WindowSeam Seam() const
    {
        return [](const std::shared_ptr<Engine::GUIWindow>& window) {
            return std::make_shared<LevelTest::GUIWindowSeam>(window);
        };
    }

    // The level on a board of these entries, every tile at rest.
    Mahjongg::DragonLevel& Make(const std::wstring& entries)
    {
        files.Write(L"board.brd",
                    CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + entries + L"</BOARD>")));
        // The new level is built before the assignment destroys the previous one; references from
        // an earlier Make dangle afterwards.
        dragon = std::make_unique<Mahjongg::DragonLevel>(description, nullptr, levelWindow, options, window, Seam(),
                                                         &renderer);
        Settle();
        return *dragon;
    }

    void Settle()
    {
        bool advance = false;
        dragon->SkipAnimations(advance);
        dragon->Refresh();
    }

    Mahjongg::Stein& Board(std::size_t index) const { return *dragon->GetBoardTiles().at(index); }
    Mahjongg::DragonLevel::DragonTiles& Segment(std::size_t index) const { return *dragon->GetSegments().at(index); }
    std::vector<float> Positions() const
    {
        std::vector<float> positions;
        for (const auto& segment : dragon->GetSegments())
            positions.push_back(segment->GetPosition());
        return positions;
    }
    // Puts the segments at these positions, head first.
    void Put(const std::vector<float>& positions)
    {
        const auto segments = dragon->GetSegments();
        // A size mismatch returns from Put alone, before any segment moves; the calling test
        // carries on.
        ASSERT_EQ(segments.size(), positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            segments[i]->Place(positions[i], static_cast<std::int32_t>(i), -1);
    }

    cml::vector2f Middle(const Mahjongg::Stein& tile) const
    {
        // Rebuilding first makes the records reflect the level's current state. The search below
        // compares addresses, so the tile must be the board's own object, not a copy.
        dragon->GetDrawer()->Rebuild();
        for (const Mahjongg::SteinFace& face : dragon->GetDrawer()->GetRecords()) {
            if (face.tile == &tile && face.kind == Mahjongg::SteinFace::PLAIN)
                return face.placement.position + face.placement.size * 0.5f;
        }
        // Fatal assertions need a void function, so this records the failure and continues.
        ADD_FAILURE() << "no face";
        return {};
    }

    bool Click(std::size_t index) { return dragon->OnClick(Middle(Board(index))); }

    // Members are destroyed in reverse order, so the level goes before its window and the window
    // pointer before the GUI system.
    std::unique_ptr<Engine::GUISystem> system;
    std::shared_ptr<Engine::GUIWindow> levelWindow;
    std::unique_ptr<Mahjongg::DragonLevel> dragon;
};

} // namespace DragonTest
