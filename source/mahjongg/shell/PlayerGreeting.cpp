/*
 * Picks the main menu's greeting by comparing the active player with the one Created noted.
 */
#include "mahjongg/shell/PlayerGreeting.h"

namespace Mahjongg {

const wchar_t* PlayerGreeting::Visit(const std::shared_ptr<Misc::BaseProfil>& active)
{
    if (!active)
        return kNobody;
    if (m_new.lock() != active)
        return kReturning;
    m_new.reset();
    return kWelcome;
}

} // namespace Mahjongg
