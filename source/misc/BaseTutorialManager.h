#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

class BaseProfil;
struct TutorialStartParams;

// What the game framework knows of the tutorials: the operations on strips and the signals
// that report them. The game's tutorial manager derives from it.
class BaseTutorialManager {
public:
    BaseTutorialManager() = default;
    virtual ~BaseTutorialManager() = default;
    BaseTutorialManager(const BaseTutorialManager&) = delete;
    BaseTutorialManager& operator=(const BaseTutorialManager&) = delete;

    // Forgets for the bound player that any strip was shown.
    virtual void ResetTutorials() = 0;
    virtual bool HasActiveStrip() const = 0;
    // Empty while no strip is active.
    virtual std::wstring GetActiveStripName() const = 0;
    // 0 no such strip (or a paused one resumed), 1 not shown, 2 queued, 3 started.
    virtual int StartTutorial(const TutorialStartParams& params) = 0;
    virtual void StopTutorial(const bool& clearQueue) = 0;
    virtual bool PauseTutorial() = 0;
    virtual bool ResumeTutorial() = 0;
    // As the player's next- and previous-page commands, which the page on screen may refuse.
    virtual bool RequestNextPage() = 0;
    virtual bool RequestPrevPage() = 0;
    // The profile may be empty.
    virtual void SetProfil(std::shared_ptr<BaseProfil> profil) = 0;
    virtual bool CanShowTutorials() = 0;
    virtual void SetStripShowable(const std::wstring& name, const bool& showable) = 0;
    virtual bool IsStripDue(const std::wstring& name) = 0;

    // Each with a strip's name.
    SigSlot::signal1<const std::wstring&> StripStarted;
    SigSlot::signal1<const std::wstring&> StripEnded;
    SigSlot::signal1<const std::wstring&> StripFinished;
    SigSlot::signal1<const std::wstring&> StripPaused;
    SigSlot::signal1<const std::wstring&> StripResumed;
    // A first strip came on screen; the last one left.
    SigSlot::signal0 DisplayStarted;
    SigSlot::signal0 DisplayEnded;
    // The names and aliases of the strips started while the display was on, when it ends.
    SigSlot::signal1<std::set<std::wstring>> DisplayedStrips;
};

} // namespace Misc
