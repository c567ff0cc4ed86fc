#pragma once
// Game options with one current tile set for the tile tests: textures known by name in the
// options' own (CPU) texture manager, kinds "K" (with a precap), "ONE" (which accepts "TWO")
// and "TWO", a tile 10 x 20 with a position step of 8 x 16, NORMAL body slices ending at 0.5
// and 1 and one reverse slice.

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Texture2D.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/TileTestData.h"
#include "support/CpuRenderer.h"
#include "support/TextureFiles.h"

namespace TileTest {

constexpr std::string_view kStoneSet = R"(<SET NAME="STONES" SIZE="10 20" SHIFT_IN_EBENE="8 16"
     TEXTUR_SHADOW="shadow" TEXTUR_MARK="mark" TEXTUR_HOVER="hover" TEXTUR_TIP="tip" TEXTUR_NEUTRAL="neutral">
  <TYP NAME="K" TEXTUR_NORMAL="face" TEXTUR_PRECAP_NORMAL="precap"/>
  <TYP NAME="ONE" TEXTUR_NORMAL="one"><SAME>"|TWO|"</SAME></TYP>
  <TYP NAME="TWO" TEXTUR_NORMAL="two"/>
  <TEXTUREN_NORMAL>
    <TIEFENTEXTUR END_AT="0.5" TEXTUR_SLICE="low"/>
    <TIEFENTEXTUR END_AT="1" TEXTUR_SLICE="high"/>
  </TEXTUREN_NORMAL>
  <TEXTUREN_REV_NORMAL>
    <TIEFENTEXTUR END_AT="1" TEXTUR_SLICE="rev"/>
  </TEXTUREN_REV_NORMAL>
</SET>)";

class StoneOptions {
public:
    // listAttributes go on the tile-set list ("MAX_SLICES", "SCALEMULTEBENE", ...).
    explicit StoneOptions(const std::wstring& listAttributes = L"")
        : options(std::make_shared<Mahjongg::MahjonggPropertys>(renderer))
    {
        Engine::MyMath::ResetTileRandomizer();
        auto textures = std::static_pointer_cast<TestSupport::CpuTextureManager>(options->GetTextureManager().lock());
        AddTextures(*textures, {L"shadow", L"mark", L"hover", L"tip", L"neutral", L"face", L"precap", L"one", L"two",
                                L"low", L"high", L"rev"});
        files.Write(L"stones.set", CoreTest::ToBytes(kStoneSet));
        Load(L"<L " + listAttributes + L"><STEINSET_FILE FILE_NAME=\"stones.set\"/></L>");
    }

    // Another tile-set list on the same options, for the slice settings.
    void Load(const std::wstring& list) { options->LoadSteinSets(Parse(list)); }

    static std::string TextureName(const std::weak_ptr<Engine::Texture2D>& texture)
    {
        const auto locked = texture.lock();
        return locked ? Engine::ToNarrowString(locked->GetName()) : std::string("-");
    }

    TestSupport::TextureFiles files;
    TestSupport::CpuRenderer renderer;
    std::shared_ptr<Mahjongg::MahjonggPropertys> options;
};

} // namespace TileTest
