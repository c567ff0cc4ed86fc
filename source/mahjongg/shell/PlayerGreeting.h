#pragma once

#include <memory>

namespace Misc {
class BaseProfil;
}

namespace Mahjongg {

// Which text greets the active player on the main menu. A player made in this run is welcomed
// on the first visit; later visits, and players from earlier runs, are greeted as players who
// came back. Without an active player the greeting names nobody: the player name's text keeps
// the last player's name.
class PlayerGreeting {
public:
    static constexpr const wchar_t* kWelcome = L"GREETING_NEW";
    static constexpr const wchar_t* kReturning = L"GREETING";
    static constexpr const wchar_t* kNobody = L"GREETING_NO_PLAYER";

    // The player was made just now and has not seen the main menu.
    void Created(const std::shared_ptr<Misc::BaseProfil>& profil) { m_new = profil; }
    // The text id for a visit of the main menu by the active player (none: null); the visit
    // uses up a new player's welcome.
    const wchar_t* Visit(const std::shared_ptr<Misc::BaseProfil>& active);

private:
    // Not owned: a player deleted before the first visit is welcomed by nobody.
    std::weak_ptr<Misc::BaseProfil> m_new;
};

} // namespace Mahjongg
