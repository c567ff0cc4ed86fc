#pragma once
// Classic levels on small boards for the tests: a board file written to memory, a tile set of
// self-matching kinds "K", "X1" to "X4" (and "ONE", which accepts "TWO", which does not accept
// it back), the level's signals recorded, and clicks at a tile's face.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/LevelRandom.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/TileTestData.h"
#include "misc/BaseStatistik.h"
#include "support/CpuRenderer.h"
#include "support/TextureFiles.h"

namespace ClassicTest {

// Quads given in relative coordinates land on the screen rectangle (L, T) to (R, B); the
// default maps one to one.
class ScreenWindow : public Mahjongg::SteinDrawerWindow {
public:
    cml::vector4f RefreshColor() override { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    // Each corner is a fraction of the screen rectangle, scaled by its width or height and shifted
    // by its left or top edge. With L = 100 and R = 300, an x of 0.5 lands on 100 + 0.5 x 200 =
    // 200.
    void TransformQuads(std::vector<Engine::QUAD<float>>& quads) override
    {
        for (Engine::QUAD<float>& quad : quads) {
            for (Engine::QUAD<float>::Point* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
                *corner = Engine::QUAD<float>::Point(screen.L + (*corner)[0] * (screen.R - screen.L),
                                                     screen.T + (*corner)[1] * (screen.B - screen.T));
        }
    }
    void RequestRedraw() override { ++redraws; }

    Engine::RECTANGLE<float> screen{0.0f, 0.0f, 1.0f, 1.0f};
    int redraws = 0;
};

constexpr std::string_view kClassicSet = R"(<SET NAME="CLASSIC_TEST" SIZE="10 20" SHIFT_IN_EBENE="8 16">
  <TYP NAME="K"/><TYP NAME="X1"/><TYP NAME="X2"/><TYP NAME="X3"/><TYP NAME="X4"/>
  <TYP NAME="ONE"><SAME>"|TWO|"</SAME></TYP><TYP NAME="TWO"/>
</SET>)";

// What the level told.
struct Signals : SigSlot::has_slots {
    // Only signals sent after this constructor are recorded, so whatever the level reports while
    // it is being built and settled does not show up in the counts.
    explicit Signals(Mahjongg::BaseLevel& level)
    {
        level.LevelEnded.connect(this, &Signals::onEnded);
        level.NoMovesLeft.connect(this, &Signals::onNoMoves);
        level.MovesLeftChanged.connect(this, &Signals::onMovesLeft);
        level.MoveDone.connect(this, &Signals::onMoveDone);
        level.PairRemoved.connect(this, &Signals::onPair);
        level.InvalidClick.connect(this, &Signals::onInvalid);
        level.ComboBroken.connect(this, &Signals::onBroken);
    }
    int onEnded(const double& points, const bool& won, const std::uint32_t& left)
    {
        ended.push_back({points, won, left});
        return 0;
    }
    int onNoMoves(bool none)
    {
        noMoves.push_back(none);
        return 0;
    }
    int onMovesLeft(int count)
    {
        movesLeft.push_back(count);
        return 0;
    }
    int onMoveDone()
    {
        ++movesDone;
        return 0;
    }
    int onPair(Mahjongg::Stein* a, Mahjongg::Stein* b)
    {
        pairs.emplace_back(a, b);
        return 0;
    }
    int onInvalid()
    {
        ++invalid;
        return 0;
    }
    int onBroken(float, std::uint32_t)
    {
        ++broken;
        return 0;
    }

    struct Ended {
        double points;
        bool won;
        std::uint32_t left;
    };
    // The lists keep the payloads in the order of arrival, so their size also tells how often a
    // signal came.
    std::vector<Ended> ended;
    std::vector<bool> noMoves;
    std::vector<int> movesLeft;
    int movesDone = 0;
    // Plain pointers, owned by the level: compare or read them only while that level lives.
    std::vector<std::pair<Mahjongg::Stein*, Mahjongg::Stein*>> pairs;
    int invalid = 0;
    int broken = 0;
};

inline std::wstring Tile(float x, float y, int layer, const wchar_t* kind, const wchar_t* role = L"NORMAL")
{
    std::wstring entry = L"<STEIN POSITION=\"" + std::to_wstring(x) + L" " + std::to_wstring(y) + L"\" EBENE=\"" +
                         std::to_wstring(layer) + L"\" TYP=\"" + role + L"\"";
    // A null kind leaves the attribute out altogether, which is not the same as an empty name.
    if (kind != nullptr)
        entry += L" STEIN_NAME=\"" + std::wstring(kind) + L"\"";
    return entry + L"/>";
}

// The options on the test set, a description with statistics, and the board file.
class ClassicFixture {
public:
    explicit ClassicFixture(std::string_view set = kClassicSet)
        : options(std::make_shared<Mahjongg::MahjonggPropertys>(renderer))
        , window(std::make_shared<ScreenWindow>())
    {
        // A fixed seed makes the random choices repeat from one fixture to the next.
        Mahjongg::SeedLevelRandom(0);
        // The file has to exist before the next line loads the set by this name.
        files.Write(L"classic.set", CoreTest::ToBytes(set));
        options->LoadSteinSets(TileTest::Parse(L"<L><STEINSET_FILE FILE_NAME=\"classic.set\"/></L>"));
        description.statistics = std::make_shared<Misc::BaseStatistik>();
        description.levelFile = L"board.brd";
        description.autoMix = false;
    }
    // The level goes first, while the renderer it holds by plain pointer still exists.
    ~ClassicFixture() { level.reset(); }
    ClassicFixture(const ClassicFixture&) = delete;
    ClassicFixture& operator=(const ClassicFixture&) = delete;

    // The level on a board of these entries (root attributes beside), with every tile at
    // rest on its place.
    Mahjongg::Level& Make(const std::wstring& entries, const std::wstring& rootAttributes = L"")
    {
        // The name matches description.levelFile, through which the level finds its board. A
        // second call overwrites the file and replaces the level, so references from the first
        // call dangle.
        files.Write(L"board.brd", CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD " + rootAttributes + L">" +
                                                                           entries + L"</BOARD>")));
        level = std::make_unique<Mahjongg::Level>(description, nullptr, nullptr, options, window, &renderer);
        Settle();
        return *level;
    }

    void Settle()
    {
        bool extra = false;
        level->SkipAnimations(extra);
        level->Refresh();
    }

    Mahjongg::Stein& At(std::size_t index) const { return *level->GetTiles().at(index); }

    // The middle of the tile's face, where a click picks it.
    cml::vector2f Middle(const Mahjongg::Stein& tile) const
    {
        // The records are rebuilt first, so the search sees the tiles as they stand now and not as
        // last drawn.
        level->GetDrawer()->Rebuild();
        for (const Mahjongg::SteinFace& face : level->GetDrawer()->GetRecords()) {
            if (face.tile == &tile && face.kind == Mahjongg::SteinFace::PLAIN)
                return face.placement.position + face.placement.size * 0.5f;
        }
        // This marks the test as failed without stopping it; the caller goes on with a default
        // point.
        ADD_FAILURE() << "no face";
        return {};
    }

    bool Click(std::size_t index) { return level->OnClick(Middle(At(index))); }

    double Statistic(const std::wstring& name) const { return description.statistics->GetValue(name); }
    Mahjongg::MahjonggPropertys::Settings& Settings() { return options->GetSettings(); }

    TestSupport::TextureFiles files;
    // Declared before the options, because their constructor call already uses the renderer and
    // members are initialised in the order of declaration.
    TestSupport::CpuRenderer renderer;
    std::shared_ptr<Mahjongg::MahjonggPropertys> options;
    std::shared_ptr<ScreenWindow> window;
    Mahjongg::LevelDescription description;
    std::unique_ptr<Mahjongg::Level> level;
};

} // namespace ClassicTest
