/*
 * Puts a tutorial manager between fake menus and in-memory profiles and writes down what it does.
 * The Tutorials constructor loads the strips, makes a player and a menu active, attaches the
 * managers if asked to, and then empties record and log, so a test sees just the effects of its
 * own steps. RecordingMenuManager and SignalRecorder write into the same vector, which is what
 * lets a test compare the order of menu calls and signals.
 */
#pragma once
// The tutorial manager attached to a recording menu manager (menu "MAIN" active) and to a
// profile manager in memory whose active player is "Anna"; the record holds the menu calls
// and the manager's signals in order, the capture the log.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingMenuManager.h"
#include "TutorialFixture.h"
#include "engine/engine/foundation/LogCapture.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "misc/TutorialStartParams.h"
#include "support/ReportingLevels.h"

namespace TutorialTest {

// Turns each connected signal into one line of text, the signal's name followed by its strip
// names. The vector is held by reference and has to outlive the recorder.
class SignalRecorder : public SigSlot::has_slots {
public:
    SignalRecorder(Misc::BaseTutorialManager& manager, std::vector<std::wstring>& record)
        : m_record(record)
    {
        manager.StripStarted.connect(this, &SignalRecorder::onStarted);
        manager.StripEnded.connect(this, &SignalRecorder::onEnded);
        manager.StripFinished.connect(this, &SignalRecorder::onFinished);
        manager.StripPaused.connect(this, &SignalRecorder::onPaused);
        manager.StripResumed.connect(this, &SignalRecorder::onResumed);
        manager.DisplayStarted.connect(this, &SignalRecorder::onDisplayStarted);
        manager.DisplayEnded.connect(this, &SignalRecorder::onDisplayEnded);
        manager.DisplayedStrips.connect(this, &SignalRecorder::onDisplayed);
    }
    // The manager's signals hold pointers to this object, so the connections are cut before it
    // goes.
    ~SignalRecorder() override { disconnect_all(); }

private:
    int onStarted(const std::wstring& name) { return Note(L"StripStarted " + name); }
    int onEnded(const std::wstring& name) { return Note(L"StripEnded " + name); }
    int onFinished(const std::wstring& name) { return Note(L"StripFinished " + name); }
    int onPaused(const std::wstring& name) { return Note(L"StripPaused " + name); }
    int onResumed(const std::wstring& name) { return Note(L"StripResumed " + name); }
    int onDisplayStarted() { return Note(L"DisplayStarted"); }
    int onDisplayEnded() { return Note(L"DisplayEnded"); }
    // The names come in a set and are therefore sorted: "B" and "MAIN" give "DisplayedStrips B
    // MAIN" whatever order they were displayed in.
    int onDisplayed(std::set<std::wstring> names)
    {
        std::wstring text = L"DisplayedStrips";
        for (const std::wstring& name : names)
            text += L" " + name;
        return Note(text);
    }
    int Note(std::wstring text)
    {
        m_record.push_back(std::move(text));
        return 0;
    }

    std::vector<std::wstring>& m_record;
};

struct Tutorials {
    // Strips, player and active menu are in place before attaching, because AttachManagers acts on
    // them at once and starts the strip due in "MAIN". With attach false a test can prepare the
    // profile first and attach by itself.
    explicit Tutorials(const std::wstring& file, bool attach = true)
    {
        screen.Load(file);
        profiles->AddProfil(true, anna);
        menus->SetActiveMenu(L"MAIN", -1.0);
        if (attach)
            manager().AttachManagers(menus, profiles);
        record.clear();
        capture.Clear();
    }

    Tutorial::TutorialManager& manager() { return *screen.manager; }
    // Sets three of the parameters and leaves the rest at their defaults. Returns the result code
    // of StartTutorial unchanged.
    int Start(const std::wstring& name, std::int32_t priority = 0, bool pause = false)
    {
        Misc::TutorialStartParams params;
        params.NAME = name;
        params.PRIORITY = priority;
        params.PAUSE_ACTUAL_TUTORIAL = pause;
        return manager().StartTutorial(params);
    }
    // Keeps the order of the queue and repeated names, unlike Shown, which returns a sorted set.
    std::vector<std::wstring> QueueNames() const
    {
        std::vector<std::wstring> names;
        for (const auto& entry : screen.manager->GetQueue())
            names.push_back(entry.NAME);
        return names;
    }
    std::set<std::wstring> Shown() const
    {
        std::set<std::wstring> names;
        for (const auto& strip : screen.manager->GetAll())
            if (strip->IsShown())
                names.insert(strip->GetName());
        return names;
    }
    // How many captured lines end with the message.
    std::size_t Count(const std::wstring& message) const
    {
        std::size_t count = 0;
        // Each line is copied because its line break is cut off before comparing.
        for (std::wstring line : capture.Lines()) {
            while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
                line.pop_back();
            // Comparing the end skips whatever the log puts before the message. For "x B skipped!"
            // and " B skipped!" the sizes are 12 and 11, so the comparison starts at index 1. The
            // size check comes first, as the unsigned subtraction would wrap for a shorter line.
            if (line.size() >= message.size() && line.compare(line.size() - message.size(), message.size(), message) == 0)
                ++count;
        }
        return count;
    }

    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    // Declared above screen, menus and signals, which write to it directly or through the manager,
    // so it is still there while they are destroyed.
    std::vector<std::wstring> record;
    TutorialScreen screen;
    std::shared_ptr<RecordingMenuManager> menus = std::make_shared<RecordingMenuManager>(record);
    std::shared_ptr<Misc::ProfilManager<Misc::BaseProfil>> profiles =
        std::make_shared<Misc::ProfilManager<Misc::BaseProfil>>(10, L"");
    std::shared_ptr<Misc::BaseProfil> anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    // Last member, since it needs the finished manager. It is also destroyed first, while the
    // manager's signals still exist.
    SignalRecorder signals{*screen.manager, record};
};

} // namespace TutorialTest
