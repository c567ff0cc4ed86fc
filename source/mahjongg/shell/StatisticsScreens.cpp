#include "mahjongg/shell/StatisticsScreens.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/shell/ButtonColumn.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseHighscore.h"
#include "misc/BaseProfil.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"

namespace Mahjongg::StatisticsScreens {
namespace {

// The label's own language text, formatted with the values, as a literal text. A missing
// window, or one without a text of its id, is skipped.
template <class... Args>
void FormatLabel(Engine::GUISystem& gui, const std::wstring& name, const Args&... args)
{
    const std::shared_ptr<Engine::GUIWindow> label = gui.FindWindow(name);
    if (!label)
        return;
    Engine::GUIText& text = label->GetText();
    if (const auto format = Engine::MyEngine::Instance().GetTextManager()->GetText(text.GetTextId()))
        text.SetText(format->Format(args...), false);
}

// Profile files are edited by hand: a negative, NaN or huge time counts as 0 or as the most.
std::uint32_t ToSeconds(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// The nine labels of a column, "S_" or "LS_", from one statistic.
void FillColumn(Engine::GUISystem& gui, const std::wstring& prefix, const Misc::BaseStatistik& statistic)
{
    static const struct {
        const wchar_t* window;
        const wchar_t* value;
    } kCounts[] = {
        {L"STARTED", L"STARTED"}, {L"WIN", L"WIN"},   {L"LOST", L"LOSE"}, {L"REMOVED_PAIRS", L"PAIRS_REMOVED"},
        {L"UNDO", L"UNDOS"},      {L"MIX", L"MIX"},   {L"TIPPS", L"TIPP"},
    };
    for (const auto& count : kCounts)
        FormatLabel(gui, prefix + count.window, statistic.GetValue(count.value));
    const double won = statistic.GetValue(L"WIN");
    const double played = won + statistic.GetValue(L"LOSE");
    const float rate = played != 0.0 ? static_cast<float>(won / played * 100.0) : 0.0f;
    FormatLabel(gui, prefix + L"ERFOLG", rate);
    const std::uint32_t seconds = ToSeconds(statistic.GetValue(L"PLAYED_TIME"));
    FormatLabel(gui, prefix + L"TIME", static_cast<float>(seconds / 3600), static_cast<float>(seconds / 60 % 60),
                static_cast<float>(seconds % 60));
}

// Every level of the tree won at least once; true for a tree without levels.
bool AllLevelsWon(const Misc::Category& root)
{
    for (const auto& linked : root.GetLinkedItemsByCategory(L"LEVEL")) {
        const auto* level = dynamic_cast<const MahjonggLevelCategories*>(linked.get());
        if (level && !(level->GetStatistik() && level->GetStatistik()->GetValue(L"WIN") > 0.0))
            return false;
    }
    return true;
}

} // namespace

void FillTotals(Engine::GUISystem& gui, const Roots& roots)
{
    // A root's statistic holds the sums of its tree.
    const auto rootStatistik = [&roots](LevelType::Enumeration kind) -> const Misc::BaseStatistik* {
        const std::shared_ptr<Misc::Category>& root = roots[static_cast<std::size_t>(kind)];
        const auto* item = root ? dynamic_cast<const MahjonggLevelCategories*>(root->GetItem().get()) : nullptr;
        return item ? item->GetStatistik().get() : nullptr;
    };
    const Misc::BaseStatistik* normal = rootStatistik(LevelType::NORMAL);
    Misc::BaseStatistik total = normal ? Misc::BaseStatistik(*normal) : Misc::BaseStatistik();
    // The copy joined the root's parent, were there one: the total belongs to no tree.
    total.SetParent(nullptr);
    for (const LevelType::Enumeration kind : {LevelType::DRAGON, LevelType::PHARAO}) {
        if (const Misc::BaseStatistik* statistic = rootStatistik(kind))
            total.AddValues(*statistic);
    }
    for (std::int32_t kind = LevelType::NORMAL; kind < LevelType::END; ++kind) {
        const std::shared_ptr<Misc::Category>& root = roots[static_cast<std::size_t>(kind)];
        if (!root)
            continue;
        const std::shared_ptr<Engine::GUIWindow> trophy = gui.FindWindow(L"S_TROPHY_" + LevelType::ToString(kind));
        if (!trophy)
            continue;
        Engine::AnimGoalRequest request(AllLevelsWon(*root) ? L"ANI_ON" : L"ANI_OFF", 0.0f, 0.0f,
                                        Engine::DelayDelType::DEL_ALL, false);
        trophy->BlendToAnimGoal(request);
    }
    FillColumn(gui, L"S_", total);
}

std::vector<std::shared_ptr<Engine::GUIWindow>> FillLevel(Engine::GUISystem& gui, const MahjonggLevelCategories& level,
                                                          const Misc::BaseProfil* player)
{
    using HighscoreTag = Engine::TagComponentShared<Misc::BaseHighscore>;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    if (level.GetStatistik())
        FillColumn(gui, L"LS_", *level.GetStatistik());
    std::vector<std::shared_ptr<Engine::GUIWindow>> buttons;
    const std::shared_ptr<Engine::GUIWindow> panel = gui.FindWindow(L"HIGHSCORE_PANEL");
    const std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(L"HIGHSCORE_BUTTON_PREFAB");
    if (!panel || !prefab)
        return buttons;
    // A panel keeps its content window and sliders; the entries go.
    panel->RemoveAllSubWindows(true);
    panel->SetDirty(true, true, true, true, false);
    const Engine::FontManager& fonts = *engine.GetFontManager();
    Engine::FontStyle ownStyle;
    Engine::FontStyle otherStyle;
    const bool ownFound = fonts.GetFontStyle(ownStyle, L"HIGHSCORE_OWN");
    const bool otherFound = fonts.GetFontStyle(otherStyle, L"HIGHSCORE_FREMD");
    const std::shared_ptr<Engine::IFont> ownFont = fonts.GetFont(L"HIGHSCORE_OWN").lock();
    const std::shared_ptr<Engine::IFont> otherFont = fonts.GetFont(L"HIGHSCORE_FREMD").lock();
    std::int32_t rank = 0;
    for (const auto& entry : level.GetHighscoreList()->GetEntries()) {
        ++rank;
        if (!entry)
            continue;
        const std::shared_ptr<Engine::GUIWindow> button = Engine::GUIWindow::CloneShared(prefab, true);
        if (!button)
            continue;
        // By name: the entry of an earlier player of the same name is the player's own.
        const bool own = player != nullptr && entry->GetName() == player->GetName();
        Engine::GUIText& text = button->GetText();
        if (own ? ownFound : otherFound) {
            text.SetFontStyleNormal(own ? ownStyle : otherStyle);
            text.SetFontStyleMark(own ? ownStyle : otherStyle);
        }
        if (const std::shared_ptr<Engine::IFont>& font = own ? ownFont : otherFont)
            text.SetFont(font);
        if (const auto format = engine.GetTextManager()->GetText(text.GetTextId()))
            text.SetText(format->Format(rank, entry->GetName(), entry->GetScore(), entry->GetDay(), entry->GetMonth(),
                                        entry->GetYear(), entry->GetHour(), entry->GetMinute()),
                         false);
        PlaceInColumn(*button, rank - 1);
        panel->AddSubWindow(button);
        button->AddComponent(std::make_unique<HighscoreTag>(*button, entry));
        buttons.push_back(button);
    }
    panel->SetDirty(true, true, true, true, false);
    return buttons;
}

void FillDetail(Engine::GUISystem& gui, const Misc::BaseHighscore& entry)
{
    const Misc::BaseStatistik empty;
    const Misc::BaseStatistik& statistic = entry.GetStatistik() ? *entry.GetStatistik() : empty;
    // A time read from the profile file may be negative: it shows as none.
    const std::int32_t seconds = std::max(0, MahjonggLevelCategories::ClampToInt32(statistic.GetValue(L"PLAYED_TIME")));
    FormatLabel(gui, L"HD_LABEL", entry.GetName(), entry.GetScore(), entry.GetDay(), entry.GetMonth(), entry.GetYear(),
                static_cast<float>(seconds / 60), static_cast<float>(seconds % 60), statistic.GetValue(L"UNDOS"),
                statistic.GetValue(L"MIX"), statistic.GetValue(L"TIPP"), statistic.GetValue(L"PAIRS_REMOVED"));
}

} // namespace Mahjongg::StatisticsScreens
