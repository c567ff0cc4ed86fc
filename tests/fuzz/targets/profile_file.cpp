// The profile file: the bytes read as "profile.prf" through the manager's own reader (profiles,
// their variables and data nodes, the global variables, the compressed switch, the active
// profile, which shows its name in the texts), then every profile saved as the file writer
// writes it and read into a second manager, which must hold the same profiles in the same order,
// with the same variables and the same active profile. Both managers have option values of every
// kind bound, which follow the active profile and write their defaults into it. The first
// manager owns the file and saves it when it ends: a file that did not read whole must then be
// kept byte for byte beside the new one, and no file but "profile.prf" may have been opened (the
// player's file follows no include). Level trees of the three kinds are bound to the first
// manager as the game binds them, so their players' statistics and every highscore list come
// from the file; the statistics screens are filled from them into the windows of a GUI system
// on no renderer (every level, every highscore's detail), and the file the manager would write
// must come out the same after the fills as before them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/resources/StorableText.h"
#include "engine/engine/text/TextManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "mahjongg/shell/StatisticsScreens.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"
#include "misc/ValueManager.h"

namespace {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// An option value bound to the manager, as the game binds its options: it follows the active
// profile and writes its default into a profile that lacks its variable.
template <class T>
class BoundValue final : public Misc::ValueManager<T, Misc::BaseProfil> {
public:
    BoundValue(const std::shared_ptr<Manager>& manager, std::wstring variableName, T defaultValue)
        : Misc::ValueManager<T, Misc::BaseProfil>(std::move(variableName), std::move(defaultValue))
    {
        this->SetProfilManager(manager);
    }
    void Apply() override {}
};

// One value of every kind the options use.
struct BoundValues {
    explicit BoundValues(const std::shared_ptr<Manager>& manager)
        : volume(manager, L"SOUND_VOLUME", 100.0f)
        , resolution(manager, L"RESOLUTION", 3u)
        , tutorials(manager, L"SHOW_TUTORIALS", true)
        , language(manager, L"LANGUAGE", L"ENG")
    {
    }
    BoundValue<float> volume;
    BoundValue<std::uint32_t> resolution;
    BoundValue<bool> tutorials;
    BoundValue<std::wstring> language;
};

std::wstring NameOf(const std::shared_ptr<Misc::BaseProfil>& profil)
{
    return profil ? profil->GetName() : std::wstring();
}

// The variables as the writer stores them; none when two names become one.
std::optional<std::map<std::wstring, std::wstring>> StoredVariables(const std::map<std::wstring, std::wstring>& variables)
{
    using Engine::XML::MakeStorableText;
    using Engine::XML::StoredAs;
    std::map<std::wstring, std::wstring> stored;
    for (const auto& [name, value] : variables) {
        if (!stored.emplace(MakeStorableText(name, StoredAs::AttributeValue), MakeStorableText(value, StoredAs::AttributeValue))
                 .second)
            return std::nullopt;
    }
    return stored;
}

// Two levels of NORMAL, one of DRAGON, none of PHARAO, under the bundled trees' save names.
constexpr const wchar_t* kCategories = LR"(<CATEGORIES>
	<CATEGORIES_NORMAL SAVE_NAME="LEVEL_CATEGORIES_NORMAL">
		<CATEGORY_NORMAL NAME="N1" VAR_NAME="LEVEL" DEFAULT_UNLOCKED="1"><LEVEL NAME="N_A"/><LEVEL NAME="N_B"/></CATEGORY_NORMAL>
	</CATEGORIES_NORMAL>
	<CATEGORIES_DRAGON SAVE_NAME="LEVEL_CATEGORIES_DRAGON">
		<CATEGORY_DRAGON NAME="D1" VAR_NAME="LEVEL"><LEVEL NAME="D_A"/></CATEGORY_DRAGON>
	</CATEGORIES_DRAGON>
	<CATEGORIES_PHARAO SAVE_NAME="LEVEL_CATEGORIES_PHARAO"><CATEGORY_PHARAO NAME="P1"/></CATEGORIES_PHARAO>
</CATEGORIES>)";

// The screens' windows, each label with a text of its id that takes every value the game hands it.
std::wstring ScreenWindows()
{
    const auto window = [](const std::wstring& name) {
        return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\"><RELATIV L=\"0\" T=\"0\" "
               L"R=\"0.1\" B=\"0.1\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\"/>"
               L"<ANIM_GOAL NAME=\"ANI_ON\" SHAPE=\"P\"/><ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"P\"/></ANIM_GOALS>"
               L"<TEXT_PARAM TEXT_ID=\"" + name + L"\"/></WINDOW_PARAMS></WINDOW>";
    };
    std::wstring gui = L"<GUI><PREFAB>" + window(L"HIGHSCORE_BUTTON_PREFAB") + L"</PREFAB>";
    for (const wchar_t* label : {L"STARTED", L"WIN", L"LOST", L"REMOVED_PAIRS", L"UNDO", L"MIX", L"TIPPS", L"ERFOLG", L"TIME"})
        gui += window(std::wstring(L"S_") + label) + window(std::wstring(L"LS_") + label);
    for (const wchar_t* kind : {L"NORMAL", L"DRAGON", L"PHARAO"})
        gui += window(std::wstring(L"S_TROPHY_") + kind);
    return gui + window(L"HIGHSCORE_PANEL") + window(L"HD_LABEL") + L"</GUI>";
}

void LoadScreenTexts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::wstring texts = L"<TEXTE>";
    const auto text = [&texts](const std::wstring& name, const std::wstring& pattern) {
        texts += L"<TEXT NAME=\"" + name + L"\" LANG=\"ENG\">\"|" + pattern + L"|\"</TEXT>";
    };
    for (const wchar_t* prefix : {L"S_", L"LS_"}) {
        for (const wchar_t* label : {L"STARTED", L"WIN", L"LOST", L"REMOVED_PAIRS", L"UNDO", L"MIX", L"TIPPS"})
            text(prefix + std::wstring(label), L"{:.0f}");
        text(prefix + std::wstring(L"ERFOLG"), L"{:.1f} %");
        text(prefix + std::wstring(L"TIME"), L"{:.0f}:{:02.0f}:{:02.0f}");
    }
    text(L"HIGHSCORE_BUTTON_PREFAB", L"{}. {} {:.0f} {:02}.{:02}.{} {:02}:{:02}");
    text(L"HD_LABEL", L"{} {:.0f} {}.{}.{} {:.0f}m{:.0f}s {:.0f} {:.0f} {:.0f} {:.0f}");
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, texts + L"</TEXTE>");
    Engine::MyEngine::Instance().GetTextManager()->Load(node);
}

// The file as the manager would write it now.
std::vector<std::uint8_t> Written(Manager& manager)
{
    Engine::XML::Node root(L"PROFILMANAGER");
    manager.SaveNode(root);
    return Engine::XML::NodeFile::ToBytes(root, false);
}

void FillStatisticsScreens(const std::shared_ptr<Manager>& manager)
{
    Engine::XML::Node categories;
    Engine::XML::NodeFile::Deserialize(categories, kCategories);
    Mahjongg::StatisticsScreens::Roots roots;
    for (const auto kind : {Mahjongg::LevelType::NORMAL, Mahjongg::LevelType::DRAGON, Mahjongg::LevelType::PHARAO}) {
        Mahjongg::MahjonggLevelCategoriesLoader loader(kind);
        std::shared_ptr<Misc::Category>& root = roots[static_cast<std::size_t>(kind)];
        root = loader.Load(categories);
        if (root)
            root->SetProfilManager(manager);
    }
    const std::vector<std::uint8_t> before = Written(*manager);
    LoadScreenTexts();
    Engine::GUISystem gui;
    Engine::XML::Node windows;
    Engine::XML::NodeFile::Deserialize(windows, ScreenWindows());
    gui.Load(windows);
    Mahjongg::StatisticsScreens::FillTotals(gui, roots);
    for (const auto& root : roots) {
        if (!root)
            continue;
        for (const auto& linked : root->GetLinkedItemsByCategory(L"LEVEL")) {
            const auto* level = dynamic_cast<const Mahjongg::MahjonggLevelCategories*>(linked.get());
            if (!level)
                continue;
            Mahjongg::StatisticsScreens::FillLevel(gui, *level, manager->GetActiveProfil().get());
            for (const auto& entry : level->GetHighscoreList()->GetEntries()) {
                if (entry)
                    Mahjongg::StatisticsScreens::FillDetail(gui, *entry);
            }
        }
    }
    Fuzz::Check(Written(*manager) == before, "filling the statistics screens changes nothing the file keeps");
    // The trees store their state as they go; the manager then writes it with its file.
    for (auto& root : roots)
        root.reset();
}

void Run(Fuzz::Bytes input)
{
    const std::vector<std::uint8_t> bytes(input.begin(), input.end());
    Fuzz::RegisteredFiles files(true);
    files->Put(L"profile.prf", bytes);
    // Whether the bytes read whole, read from a file of their own.
    files->Put(L"copy.prf", bytes);
    Engine::XML::Node copy;
    Engine::XML::NodeFile::ReadReport report;
    const bool whole = Engine::XML::NodeFile::LoadWithoutIncludes(copy, L"copy.prf", report) &&
                       report.unclosedElements == 0 && report.tokensAfterRoot == 0 && !report.damagedStream &&
                       !report.tooLarge;
    const std::size_t openedBefore = files->Opened().size();

    auto firstManager = std::make_shared<Manager>(5, L"profile.prf");
    Manager& first = *firstManager;
    Fuzz::Check(files->Opened().size() == openedBefore + 1 && files->Opened().back() == L"PROFILE.PRF",
                "the profile file opens no other file");
    // Held apart: the values hold the manager, which saves when the last holder lets go.
    std::optional<BoundValues> firstValues;
    firstValues.emplace(firstManager);
    Engine::XML::Node saved(L"PROFILMANAGER");
    first.SaveNode(saved);

    Engine::XML::Node read;
    Fuzz::Check(Engine::XML::NodeFile::FromBytes(read, Engine::XML::NodeFile::ToBytes(saved, false)),
                "a saved profile file reads");
    const auto secondManager = std::make_shared<Manager>(5, L"");
    Manager& second = *secondManager;
    const BoundValues secondValues(secondManager);
    second.LoadNode(read);

    const auto before = first.GetProfilesSorted();
    const auto after = second.GetProfilesSorted();
    Fuzz::Check(before.size() == after.size(), "every profile reads back");
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        Fuzz::Check(before[i]->GetName() == after[i]->GetName(), "a profile reads back under its name, in order");
        // The reader is lenient and can take a '"' into a variable's name or value, which the format
        // cannot hold: the writer stores such text cleaned, and that is what must read back.
        if (const auto expected = StoredVariables(before[i]->GetVariables()))
            Fuzz::Check(*expected == after[i]->GetVariables(), "a profile's variables read back");
    }
    Fuzz::Check(NameOf(first.GetActiveProfil()) == NameOf(second.GetActiveProfil()), "the active profile reads back");
    Fuzz::Check(read.FindAttribute(L"SAVE_COMPRESSED") == nullptr, "the compressed switch is never written");
    FillStatisticsScreens(firstManager);

    firstValues.reset();
    firstManager.reset();
    const auto aside = files->Find(L"profile.prf.bad");
    Fuzz::Check(whole == (aside == nullptr), "a file is set aside exactly when it does not read whole");
    Fuzz::Check(aside == nullptr || *aside == bytes, "a file set aside keeps its bytes");
    const auto written = files->Find(L"profile.prf");
    Fuzz::Check(written != nullptr, "the manager's save writes the file");
    Engine::XML::Node reread;
    Fuzz::Check(written != nullptr && Engine::XML::NodeFile::FromBytes(reread, *written), "the saved file reads");
}

const Fuzz::Registration kTarget{"profile_file", Run};

} // namespace
