/*
 * Writes game values into the texts of GUI windows and times the blends of the evaluation screen.
 * The display methods find their windows through a cache the caller may supply, while the
 * evaluation methods search by name each time. PrepareEvaluation sets the start looks and texts,
 * and RevealEvaluation later blends the same windows to their final looks, so it has to come
 * second and with the same kind and goals.
 */
#include "mahjongg/shell/HudScreens.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/shell/HudValues.h"
#include "mahjongg/shell/StarGoal.h"

namespace Mahjongg {
namespace {

using WindowPtr = std::shared_ptr<Engine::GUIWindow>;

// One goal of the evaluation screen: its star window's base name, its text window, its bit.
struct Row {
    const wchar_t* star;
    const wchar_t* text;
    std::int32_t bit;
};

// The order here is the order in which the stars are revealed, one second apart.
constexpr std::array<Row, 3> kRows{{
    {L"A_STAR_TIME", L"A_TIME", StarGoal::TIME},
    {L"A_STAR_WIN", L"A_WIN", StarGoal::WIN},
    {L"A_STAR_UNDO_MIX_TIPP", L"A_UNDO_MIX_TIPP", StarGoal::UNDO_MIX_TIPP},
}};

constexpr float kPointsDelay = 5.0f;

void Blend(Engine::GUIWindow& window, const wchar_t* goal, float speed, float delay, bool fastOnSet)
{
    Engine::AnimGoalRequest request(goal, speed, delay, Engine::DelayDelType::DEL_ALL, fastOnSet);
    window.BlendToAnimGoal(request);
}

// The suffix is appended to the window's own text id to pick the language text: an id "X" with
// "_FAILED" formats the text "X_FAILED". The arguments must fit the placeholders of each variant
// that can be picked.
template <class... Args>
void SetFormatted(Engine::TextManager& texts, Engine::GUIWindow& window, const std::wstring& suffix,
                  const Args&... args)
{
    Engine::GUIText& text = window.GetText();
    const std::wstring formatted = texts.GetText(text.GetTextId() + suffix)->Format(args...);
    text.SetText(formatted, false);
}

bool Reached(std::uint32_t goals, std::int32_t bit)
{
    return (goals & static_cast<std::uint32_t>(bit)) != 0;
}

} // namespace

// The references and the pointer are kept as they are, so what they refer to must outlive this
// object. The found windows belong to the caller and can serve several HudScreens in turn.
HudScreens::HudScreens(Engine::GUISystem& gui, Engine::FontManager& fonts, Engine::TextManager& texts,
                       DisplayWindows* found)
    : m_gui(gui)
    , m_fonts(fonts)
    , m_texts(texts)
    , m_found(found)
{
}

// The slot is a member pointer, so one routine serves each cached window. It tries the remembered
// window, then the remembered miss, and only then searches the GUI.
WindowPtr HudScreens::FindDisplayWindow(const wchar_t* name, FoundWindow DisplayWindows::*slot)
{
    if (m_found == nullptr)
        return m_gui.FindWindow(name);
    FoundWindow& known = m_found->*slot;
    // A live pointer is not enough: the window may have been renamed or taken out of the GUI while
    // someone else still holds it.
    if (WindowPtr window = known.window.lock(); window && window->GetName() == name && m_gui.Contains(*window))
        return window;
    // Read before the search: a window added meanwhile makes the next call search again.
    const std::uint64_t added = m_gui.GetAddedWindows();
    // After a miss at a count of 12, calls return null without a search until the count is no
    // longer 12.
    if (known.missed && known.addedWindows == added)
        return nullptr;
    WindowPtr window = m_gui.FindWindow(name);
    known.window = window;
    known.missed = !window;
    known.addedWindows = added;
    return window;
}

void HudScreens::ShowPoints(double shownPoints)
{
    if (const WindowPtr window = FindDisplayWindow(L"I_POINTS", &DisplayWindows::points))
        SetFormatted(m_texts, *window, L"", shownPoints);
}

void HudScreens::ShowGoalsLeft(float timeLeft, std::int32_t movesLeft)
{
    if (const WindowPtr window = FindDisplayWindow(L"I_TIME", &DisplayWindows::time)) {
        // 75.9 seconds left are shown as 1 and 15.
        const HudValues::Clock clock = HudValues::TimeLeft(timeLeft);
        SetFormatted(m_texts, *window, L"", clock.minutes, clock.seconds);
    }
    // The sign is told by the suffix alone: -3 picks "_FAILED" and passes 3.
    if (const WindowPtr window = FindDisplayWindow(L"I_UNDO_MIX_TIPP", &DisplayWindows::movesLeft))
        SetFormatted(m_texts, *window, HudValues::MovesLeftSuffix(movesLeft), HudValues::MovesMagnitude(movesLeft));
}

void HudScreens::HideEvaluationStars()
{
    for (std::int32_t kind = LevelType::NORMAL; kind < LevelType::END; ++kind) {
        for (const Row& row : kRows) {
            // The inner parentheses are needed: they build a std::wstring first, as two plain
            // character pointers cannot be added.
            if (const WindowPtr star = m_gui.FindWindow(row.star + (L"_" + LevelType::ToString(kind))))
                Blend(*star, L"ANI_OFF", 0.0f, 0.0f, false);
        }
    }
}

namespace {

// The star named for the level's kind comes first; the name without a kind is accepted for NORMAL
// alone, so another kind never blends the normal star by mistake.
WindowPtr FindStar(const Engine::GUISystem& gui, const Row& row, LevelType::Enumeration kind)
{
    if (WindowPtr star = gui.FindWindow(row.star + (L"_" + LevelType::ToString(kind))))
        return star;
    return kind == LevelType::NORMAL ? gui.FindWindow(row.star) : nullptr;
}

} // namespace

void HudScreens::PrepareEvaluation(const Game& game)
{
    std::shared_ptr<Engine::FontStyle> passedStyle;
    std::shared_ptr<Engine::FontStyle> failedStyle;
    {
        // A style not found leaves the windows' styles alone.
        Engine::FontStyle style;
        // The style is copied into its own object because the next lookup reuses the local one.
        if (m_fonts.GetFontStyle(style, L"AUSWERTUNG_PASSED"))
            passedStyle = std::make_shared<Engine::FontStyle>(style);
        if (m_fonts.GetFontStyle(style, L"AUSWERTUNG_FAILED"))
            failedStyle = std::make_shared<Engine::FontStyle>(style);
    }
    // Locked once so that the fonts stay alive until each row has been set.
    const std::shared_ptr<Engine::IFont> passedFont = m_fonts.GetFont(L"AUSWERTUNG_PASSED").lock();
    const std::shared_ptr<Engine::IFont> failedFont = m_fonts.GetFont(L"AUSWERTUNG_FAILED").lock();

    const HudValues::Clock margin = HudValues::Margin(game.timeMargin);
    for (const Row& row : kRows) {
        const bool reached = Reached(game.goals, row.bit);
        if (const WindowPtr star = FindStar(m_gui, row, game.kind))
            Blend(*star, reached ? L"ANI_OFF_WIN" : L"ANI_OFF_LOSE", 0.0f, 0.0f, true);
        const WindowPtr text = m_gui.FindWindow(row.text);
        if (!text)
            continue;
        Blend(*text, L"ANI_OFF", 0.0f, 0.0f, true);
        // Each row passes its own arguments: minutes and seconds, tiles left, or moves. In a game
        // that was not won, the time and moves rows take "_NOT_WON" whatever their own bits say,
        // though the font and style still follow the bit.
        if (row.bit == StarGoal::TIME)
            SetFormatted(m_texts, *text, HudValues::TimeRowSuffix(game.goals), margin.minutes, margin.seconds);
        else if (row.bit == StarGoal::WIN)
            SetFormatted(m_texts, *text, HudValues::WinRowSuffix(game.goals), static_cast<float>(game.tilesLeft));
        else
            SetFormatted(m_texts, *text, HudValues::MovesRowSuffix(game.goals, game.movesMargin),
                         HudValues::MovesMagnitude(game.movesMargin));
        Engine::GUIText& look = text->GetText();
        if (const std::shared_ptr<Engine::FontStyle>& style = reached ? passedStyle : failedStyle) {
            // Normal and marked text get the same style, so marking a row does not change its
            // outcome look.
            look.SetFontStyleNormal(*style);
            look.SetFontStyleMark(*style);
        }
        look.SetFont(reached ? passedFont : failedFont);
    }

    if (const WindowPtr points = m_gui.FindWindow(L"A_POINTS")) {
        // Off at once, then the delayed blend that shows the points. RevealEvaluation does not
        // touch this window, so the delay counts from here and not from the reveal.
        Blend(*points, L"ANI_OFF", 0.0f, 0.0f, true);
        Blend(*points, L"ANI_NORMAL", 1.0f, kPointsDelay, false);
        // The text variant follows the level's kind, and the deduction is passed without its sign.
        SetFormatted(m_texts, *points, L"_" + LevelType::ToString(game.kind), static_cast<float>(game.points),
                     static_cast<float>(game.levelPoints), static_cast<float>(std::fabs(game.timeDeduction)));
    }
}

// The medal sound comes from the star count, the rows from the goal bits; the two are not checked
// against each other, so the caller must keep them consistent.
void HudScreens::RevealEvaluation(LevelType::Enumeration kind, std::uint32_t stars, std::uint32_t goals,
                                  const PlaySound& play)
{
    play(HudValues::MedalSound(stars), 0.0f);
    float delay = 1.0f;
    for (const Row& row : kRows) {
        const bool reached = Reached(goals, row.bit);
        if (const WindowPtr star = FindStar(m_gui, row, kind)) {
            Blend(*star, reached ? L"ANI_WIN" : L"ANI_LOSE", 1.0f, delay, false);
        }
        // The sound depends on the goal alone and plays even when the star's window is missing.
        if (reached)
            play(L"STAR", delay);
        if (const WindowPtr text = m_gui.FindWindow(row.text))
            Blend(*text, L"ANI_NORMAL", 1.0f, delay + 1.0f, false);
        // The delay grows even for a row without windows, so the others keep their times: stars at
        // 1, 2 and 3 seconds, texts at 2, 3 and 4.
        delay += 1.0f;
    }
}

} // namespace Mahjongg
