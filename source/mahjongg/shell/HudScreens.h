#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mahjongg/tiles/LevelType.h"

namespace Engine {
class FontManager;
class GUISystem;
class GUIWindow;
class TextManager;
} // namespace Engine

namespace Mahjongg {

// The windows of the in-game display and of the evaluation screen "AUSWERTUNG", found by name in
// a GUI system; each missing window, font style or font is skipped. A shown value is formatted
// into the language text of the window's own text id (with a suffix where the outcome decides)
// and set as a literal without macros. The caller holds the GUI system's frame lock.
class HudScreens {
public:
    // A sound by name with a start delay in seconds.
    using PlaySound = std::function<void(const std::wstring& name, float delay)>;

    // A finished game as the evaluation screen shows it.
    struct Game {
        LevelType::Enumeration kind = LevelType::NORMAL;
        // StarGoal bits of the goals reached.
        std::uint32_t goals = 0;
        // By how much the time and the undo-mix-tip goals were met (or missed).
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        // The points the level reported with its end, the running level's own and its time
        // deduction.
        double points = 0.0;
        double levelPoints = 0.0;
        double timeDeduction = 0.0;
        std::uint32_t tilesLeft = 0;
    };

    // The in-game display's windows as found the last time: the display shows its values every
    // step, and a search by name walks the whole GUI. A window is looked up again once it has
    // left the GUI system or been renamed; one not found, once windows were added to the GUI.
    struct FoundWindow {
        std::weak_ptr<Engine::GUIWindow> window;
        bool missed = false;
        // The GUI's count of added windows at the search.
        std::uint64_t addedWindows = 0;
    };
    struct DisplayWindows {
        FoundWindow points;
        FoundWindow time;
        FoundWindow movesLeft;
    };

    // Without `found`, the display's windows are searched by name at each call.
    HudScreens(Engine::GUISystem& gui, Engine::FontManager& fonts, Engine::TextManager& texts,
               DisplayWindows* found = nullptr);

    // "I_POINTS" with the shown points.
    void ShowPoints(double shownPoints);
    // "I_TIME" with the time left to the time goal and "I_UNDO_MIX_TIPP" with the moves left to
    // the undo-mix-tip goal.
    void ShowGoalsLeft(float timeLeft, std::int32_t movesLeft);

    // Every kind's goal stars hidden at once.
    void HideEvaluationStars();
    // The evaluation screen laid out for the game while the board is still up: the stars at
    // their outcome's start look, the three goal texts and the points text (which shows itself
    // after 5 seconds).
    void PrepareEvaluation(const Game& game);
    // The medal sound, then the stars one per second from the first second on (a "STAR" sound
    // with each goal reached), each goal's text a second after its star.
    void RevealEvaluation(LevelType::Enumeration kind, std::uint32_t stars, std::uint32_t goals,
                          const PlaySound& play);

private:
    std::shared_ptr<Engine::GUIWindow> FindDisplayWindow(const wchar_t* name, FoundWindow DisplayWindows::*slot);

    Engine::GUISystem& m_gui;
    Engine::FontManager& m_fonts;
    Engine::TextManager& m_texts;
    DisplayWindows* m_found;
};

} // namespace Mahjongg
