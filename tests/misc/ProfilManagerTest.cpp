/*
 * Drives the profile manager against a real folder on disk and compares the exact order of its
 * signals, log lines and file writes. A recording file system stands in front of the others, so
 * the manager's relative file name ends up in a temporary folder, and a listener merges that
 * folder's write reports with the manager's signals and the captured log into one list of events.
 * Many tests let a manager go out of scope on purpose, because its destructor saves, and then read
 * the file raw or through a second manager. The steps of a table build on each other, so their
 * order matters.
 */
#include "misc/ProfilManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/resources/StorableText.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/ReportingLevels.h"
#include "support/TempFolder.h"

namespace {

using Engine::XML::Node;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;
using ProfilPtr = std::shared_ptr<Misc::BaseProfil>;

const std::wstring kFile = L"profile.prf";

// A missing profile becomes "-", so an event such as "active - Bert" reads as Bert being replaced
// by none.
std::wstring NameOf(const ProfilPtr& profil)
{
    return profil ? profil->GetName() : L"-";
}

// A log line as "PROFIL INF 1 Misc::...": category, severity, detail and message.
std::wstring Shorten(std::wstring line)
{
    if (!line.empty() && line.back() == L'\n')
        line.pop_back();
    // A line without "Misc::" has no message to cut at and comes back whole, apart from its line
    // feed.
    const std::size_t message = line.find(L"Misc::");
    if (message == std::wstring::npos)
        return line;
    // The head ends with the severity and the detail: "... INF 1 ".
    std::size_t end = line.find_last_not_of(L' ', message - 1);
    // Works backwards from the message. For a head ending in "INF 1 ", end is the position of the
    // 1, detail the space before it and severity the space before INF. The piece from severity + 1
    // with end - severity characters is then "INF 1", and whatever stood between it and the
    // category is dropped.
    std::size_t detail = line.rfind(L' ', end);
    std::size_t severity = line.rfind(L' ', detail - 1);
    return line.substr(0, line.find(L' ')) + L" " + line.substr(severity + 1, end - severity) + L" " +
           line.substr(message);
}

// The save folder: a folder of the disk that tells of every file written completely.
class RecordingFolder final : public Engine::IFileSystem {
public:
    // The base class and the wrapped folder get the same info, so this object presents the
    // folder's settings, priority included, while the wrapped one does the disk work.
    explicit RecordingFolder(const Engine::FileSystemInfo& info)
        : IFileSystem(info)
        , m_folder(std::make_shared<WinFS::WinFileSystem>(info))
    {
    }

    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override
    {
        return m_folder->FindFiles(pattern, entries);
    }
    bool Exists(const std::wstring& name) override { return m_folder->Exists(name); }
    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override { return m_folder->GetFile(file, name); }
    bool SetFile(Engine::FilePtr& file) override
    {
        // The report comes after the write and only when it succeeded, so a failed save leaves no
        // "write" event.
        const bool written = m_folder->SetFile(file);
        if (written && onWrite)
            onWrite(file.GetFileName());
        return written;
    }
    bool MoveFile(const std::wstring& name, const std::wstring& newName) override
    {
        return m_folder->MoveFile(name, newName);
    }
    std::shared_ptr<IFileSystem> Create(const Engine::FileSystemInfo& info) override { return m_folder->Create(info); }
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo& info) override
    {
        return m_folder->CreateList(info);
    }

    // Empty unless a Script is attached, which is why SetFile tests it before the call.
    std::function<void(const std::wstring&)> onWrite;

private:
    std::shared_ptr<WinFS::WinFileSystem> m_folder;
};

// The manager's signals and log lines, and each write of the file, in the order they came.
class Script : public SigSlot::has_slots {
public:
    Script(Manager& manager, RecordingFolder& folder)
        : m_folder(folder)
    {
        manager.ActiveProfilChanged.connect(this, &Script::OnActive);
        manager.ProfilesChanged.connect(this, &Script::OnProfiles);
        manager.ProfilAdded.connect(this, &Script::OnAdded);
        // The callback holds a bare pointer to this Script, so the destructor has to take it back
        // before the folder is used again.
        folder.onWrite = [this](const std::wstring& name) { Push(L"write " + name); };
    }
    ~Script() override
    {
        // The folder belongs to the fixture and outlives the Script. The signals are cut here as
        // well, because the base class destructor would run only after the members the slots write
        // to are gone.
        m_folder.onWrite = nullptr;
        disconnect_all();
    }

    int OnActive(ProfilPtr now, ProfilPtr old)
    {
        // The old profile is inactive before the new one is active.
        Push(L"active " + NameOf(now) + L" " + NameOf(old) + (old && old->IsActive() ? L" old still active" : L"") +
             (now && !now->IsActive() ? L" new not active" : L""));
        return 0;
    }
    int OnProfiles()
    {
        Push(L"profiles changed");
        return 0;
    }
    int OnAdded(const std::wstring& name)
    {
        Push(L"added " + name);
        return 0;
    }

    // What happened since the last call.
    std::vector<std::wstring> Take()
    {
        // Picks up the lines logged after the last signal or write; without it they would slip
        // into the next step.
        TakeLog();
        return std::exchange(m_events, {});
    }

private:
    void Push(std::wstring event)
    {
        // Lines logged before this event are fetched first, so they stand ahead of it in the list.
        // The log can't tell by itself where a signal fell between its lines.
        TakeLog();
        m_events.push_back(std::move(event));
    }
    void TakeLog()
    {
        for (const std::wstring& line : m_capture.Lines())
            if (line.starts_with(L"PROFIL "))
                m_events.push_back(Shorten(line));
        // Lines already taken must not be seen again on the next call.
        m_capture.Clear();
    }

    RecordingFolder& m_folder;
    Engine::LogCapture m_capture;
    std::vector<std::wstring> m_events;
};

// Ends in a space so that a profile name can follow. With no profile active, the message has a
// space of its own in front, hence the two spaces in kSet + " No Active Profil Set!".
const std::wstring kSet = L"PROFIL INF 1 Misc::ProfilManager<class Misc::BaseProfil>::SetActiveProfil ";
const std::wstring kAdd = L"PROFIL DBG 1 Misc::ProfilManager<class Misc::BaseProfil>::AddProfil ";
const std::wstring kWrite = L"write profile.prf";
const std::wstring kSaved = L"PROFIL DBG 0 Misc::ProfilManager<class Misc::BaseProfil>::SaveToDisc";
// Stops after the colons; the tests append the method name.
const std::wstring kMethod = L"PROFIL DBG 1 Misc::ProfilManager<class Misc::BaseProfil>::";

// A save folder in front of every other file system, and every log record made.
class ProfilManagerTest : public ::testing::Test {
protected:
    ProfilManagerTest()
    {
        Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
        info.FOLDER_FILE = m_folder.Windows();
        // This places the folder ahead of the other file systems, so the bare name "profile.prf"
        // is read and written here.
        info.PRIORITY = -1000;
        m_saveFolder = std::make_shared<RecordingFolder>(info);
        Engine::FileSystems::Instance().Add(m_saveFolder);
    }
    // The list of file systems is shared by the whole process, so a folder left in it would still
    // take part in the next test.
    ~ProfilManagerTest() override { Engine::FileSystems::Instance().Remove(m_saveFolder); }

    Node SavedFile() const
    {
        Node root;
        // Reads the bytes straight from the disk instead of through the manager, so the check
        // doesn't lean on the code under test for finding the file. FromBytes takes the plain and
        // the compressed form alike.
        EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(root, AsBytes(m_folder.Read("profile.prf"))));
        return root;
    }
    static std::vector<std::uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }
    static std::vector<std::wstring> Names(const std::vector<ProfilPtr>& profiles)
    {
        std::vector<std::wstring> names;
        for (const ProfilPtr& profil : profiles)
            names.push_back(profil->GetName());
        return names;
    }
    // The names of the file's profiles in file order, then "active " and its active profile.
    std::vector<std::wstring> FileContents() const
    {
        const Node root = SavedFile();
        std::vector<std::wstring> contents;
        for (const Node& child : root.GetChildNodes()) {
            // The NAME child is used without a check, so this helper suits files in which each
            // PROFIL has a name. Other elements appear by their element name, which is where
            // "VARIABLES" in the expected lists comes from.
            if (child.GetName() == L"PROFIL")
                contents.push_back(child.GetChild(L"NAME")->GetProperties().front().GetText());
            else if (child.GetName() == L"ACTIVE_PROFIL")
                contents.push_back(L"active " + child.GetProperties().front().GetText());
            else
                contents.push_back(child.GetName());
        }
        return contents;
    }

    TestSupport::TempFolder m_folder;
    std::shared_ptr<RecordingFolder> m_saveFolder;
    // The expected events include debug lines, which therefore have to be switched on for the
    // length of the test.
    TestSupport::AllLogLevels m_levels;
};

TEST_F(ProfilManagerTest, StoresSwitchesAndDeletesProfiles)
{
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    auto bert = std::make_shared<Misc::BaseProfil>(L"Bert");
    auto carl = std::make_shared<Misc::BaseProfil>(L"Carl");
    auto manager = std::make_unique<Manager>(5, kFile);
    Script script(*manager, *m_saveFolder);
    // Each step starts from the state the previous ones left. An empty event list is a claim too:
    // a refused or pointless call sends no signal, logs nothing under PROFIL and doesn't write.
    struct Step {
        const char* what;
        std::function<void()> action;
        std::vector<std::wstring> events;
    } steps[] = {
        {"add and activate", [&] { EXPECT_TRUE(manager->AddProfil(true, anna)); },
         {kAdd + L"Anna", L"profiles changed", L"added Anna", kSet + L"Anna", L"active Anna -", kWrite, kSaved}},
        {"add without activating: no write", [&] { EXPECT_TRUE(manager->AddProfil(false, bert)); },
         {kAdd + L"Bert", L"profiles changed", L"added Bert"}},
        {"added once", [&] { EXPECT_FALSE(manager->AddProfil(true, bert)); }, {}},
        {"a taken name", [&] { EXPECT_FALSE(manager->AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"))); },
         {}},
        {"nothing", [&] { EXPECT_FALSE(manager->AddProfil(true, nullptr)); }, {}},
        {"the active one again", [&] { manager->SetActiveProfil(anna); }, {}},
        {"switch", [&] { manager->SetActiveProfilByName(L"Bert"); },
         {kSet + L"Bert", L"active Bert Anna", kWrite, kSaved}},
        {"an unknown name", [&] { manager->SetActiveProfilByName(L"Dora"); }, {}},
        {"the maximum is not enforced",
         [&] {
             // Anna and Bert are stored already, so Carl, P4, P5 and P6 bring the count to six
             // with a maximum of five. The three P profiles go again, which leaves the later steps
             // with Anna, Bert and Carl.
             EXPECT_TRUE(manager->AddProfil(false, carl));
             for (const wchar_t* name : {L"P4", L"P5", L"P6"})
                 EXPECT_TRUE(manager->AddProfil(false, std::make_shared<Misc::BaseProfil>(name)));
             for (const wchar_t* name : {L"P4", L"P5", L"P6"})
                 EXPECT_TRUE(manager->DeleteProfil(manager->Get(name)));
             // Discards this step's many events; the step is about the return values, and its own
             // list is empty.
             script.Take();
         },
         {}},
        {"delete the active one",
         [&] {
             // Deleting the active profile first removes it, then leaves no profile active, and
             // writes the file once at the end. The manager doesn't pick a successor.
             EXPECT_TRUE(manager->DeleteProfil(bert));
             EXPECT_EQ(manager->GetActiveProfil(), nullptr);
             EXPECT_FALSE(bert->IsActive());
         },
         {kMethod + L"DeleteProfil", L"profiles changed", kSet + L" No Active Profil Set!", L"active - Bert", kWrite,
          kSaved}},
        {"delete what is not stored", [&] { EXPECT_FALSE(manager->DeleteProfil(bert)); }, {}},
        {"none active: activate", [&] { manager->SetActiveProfil(anna); },
         {kSet + L"Anna", L"active Anna -", kWrite, kSaved}},
    };
    script.Take();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(script.Take(), step.events);
    }
    EXPECT_EQ(Names(manager->GetProfilesSorted()), (std::vector<std::wstring>{L"Anna", L"Carl"}));
    EXPECT_EQ(manager->GetMaxProfiles(), 5);

    // A restart keeps the order of creation; a new profile comes last.
    manager.reset();
    // Destruction saves first and then signals that the profiles changed. The Script was declared
    // after the manager and is still listening here.
    EXPECT_EQ(script.Take(), (std::vector<std::wstring>{kWrite, kSaved, L"profiles changed"}));
    EXPECT_EQ(FileContents(), (std::vector<std::wstring>{L"Anna", L"Carl", L"active Anna", L"VARIABLES"}));
    Manager again(5, kFile);
    EXPECT_EQ(Names(again.GetProfilesSorted()), (std::vector<std::wstring>{L"Anna", L"Carl"}));
    // The active profile comes back from the ACTIVE_PROFIL entry of the file, as a new object that
    // is marked active.
    EXPECT_EQ(NameOf(again.GetActiveProfil()), L"Anna");
    EXPECT_TRUE(again.GetActiveProfil()->IsActive());
    EXPECT_TRUE(again.AddProfil(false, std::make_shared<Misc::BaseProfil>(L"Dora")));
    EXPECT_EQ(Names(again.GetProfilesSorted()), (std::vector<std::wstring>{L"Anna", L"Carl", L"Dora"}));
}

TEST_F(ProfilManagerTest, TemporaryProfilBecomesAProfilOrIsDropped)
{
    auto manager = std::make_unique<Manager>(5, kFile);
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    manager->AddProfil(true, anna);
    // Created after Anna was added, so its log capture and its slots know nothing of that step.
    Script script(*manager, *m_saveFolder);
    ProfilPtr temporary;
    // Keeps the new profile in the outer variable, so a later step can compare it with the active
    // one. The expectation holds only while no other temporary profile is set.
    const auto startCreating = [&] {
        temporary = std::make_shared<Misc::BaseProfil>(L"TEMPORARY");
        EXPECT_TRUE(manager->SetTemporaryProfil(temporary));
    };
    struct Step {
        const char* what;
        std::function<void()> action;
        std::vector<std::wstring> events;
    } steps[] = {
        {"start creating: no write", startCreating,
         {kMethod + L"SetTemporaryProfil", kSet + L"TEMPORARY", L"active TEMPORARY Anna"}},
        {"a second temporary profile",
         [&] { EXPECT_FALSE(manager->SetTemporaryProfil(std::make_shared<Misc::BaseProfil>(L"X"))); },
         {L"PROFIL WAR 1 Misc::ProfilManager<class Misc::BaseProfil>::SetTemporaryProfil Temporary Profil already "
          L"set! New will be ignored!"}},
        {"a taken name", [&] { EXPECT_FALSE(manager->MakeTemporaryToProfil(L"Anna", true)); }, {}},
        {"an empty name", [&] { EXPECT_FALSE(manager->MakeTemporaryToProfil(L"", true)); }, {}},
        {"the file remembers the previous profile",
         [&] {
             // While the temporary profile is active, the file names Anna as active and leaves the
             // temporary one out. A restart at this point would return to the player from before.
             manager->Save();
             EXPECT_EQ(FileContents(), (std::vector<std::wstring>{L"Anna", L"active Anna", L"VARIABLES"}));
         },
         {kWrite, kSaved}},
        {"store and keep it active: no activation",
         [&] {
             // The profile is active already and stays so: it gets its name and joins the stored
             // ones, and no activation event appears. With false as the second argument the
             // previous player is activated again, which adds a second write after the one for
             // storing.
             EXPECT_TRUE(manager->MakeTemporaryToProfil(L"Bert", true));
             EXPECT_EQ(manager->GetActiveProfil(), temporary);
             EXPECT_EQ(manager->GetTemporaryProfil(), nullptr);
         },
         {kMethod + L"MakeTemporaryToProfil", kAdd + L"Bert", L"profiles changed", L"added Bert", kWrite, kSaved}},
        {"start again", startCreating,
         {kMethod + L"SetTemporaryProfil", kSet + L"TEMPORARY", L"active TEMPORARY Bert"}},
        {"store it, the previous player stays active",
         [&] { EXPECT_TRUE(manager->MakeTemporaryToProfil(L"Carl", false)); },
         {kMethod + L"MakeTemporaryToProfil", kAdd + L"Carl", L"profiles changed", L"added Carl", kSet + L"Bert",
          L"active Bert Carl", kWrite, kSaved, kWrite, kSaved}},
        {"start again", startCreating,
         {kMethod + L"SetTemporaryProfil", kSet + L"TEMPORARY", L"active TEMPORARY Bert"}},
        {"cancel", [&] { manager->RemoveTemporaryProfil(); },
         {kMethod + L"RemoveTemporaryProfil", kSet + L"Bert", L"active Bert TEMPORARY", kWrite, kSaved}},
        {"cancel without one", [&] { manager->RemoveTemporaryProfil(); }, {}},
        {"none active before",
         [&] {
             // Starts from no active profile, so there is none to return to. Passing null to
             // SetTemporaryProfil acts as a cancel, as the logged RemoveTemporaryProfil shows, and
             // unlike the cancel above it writes no file.
             manager->SetActiveProfil(nullptr);
             startCreating();
             script.Take();
             EXPECT_TRUE(manager->SetTemporaryProfil(nullptr));
             EXPECT_EQ(manager->GetActiveProfil(), nullptr);
         },
         {kMethod + L"RemoveTemporaryProfil", kSet + L" No Active Profil Set!", L"active - TEMPORARY"}},
        {"the remembered player deleted while creating: none to go back to",
         [&] {
             // Dora isn't active at the moment of her deletion, the temporary profile is, so no
             // activation event follows. The manager must forget her all the same: the file loses
             // its active entry, and cancelling ends with no active profile instead of bringing a
             // deleted one back.
             auto dora = std::make_shared<Misc::BaseProfil>(L"Dora");
             manager->AddProfil(true, dora);
             startCreating();
             script.Take();
             EXPECT_TRUE(manager->DeleteProfil(dora));
             EXPECT_EQ(FileContents(), (std::vector<std::wstring>{L"Anna", L"Bert", L"Carl", L"VARIABLES"}));
             manager->RemoveTemporaryProfil();
             EXPECT_EQ(manager->GetActiveProfil(), nullptr);
             EXPECT_FALSE(dora->IsActive());
         },
         {kMethod + L"DeleteProfil", L"profiles changed", kWrite, kSaved, kMethod + L"RemoveTemporaryProfil",
          kSet + L" No Active Profil Set!", L"active - TEMPORARY"}},
        {"quit while creating",
         [&] {
             manager->SetActiveProfilByName(L"Carl");
             startCreating();
             script.Take();
             // This destroys the manager, so the step has to be the last in the table. The file
             // keeps Carl as the active player and nothing of the temporary profile.
             manager.reset();
             EXPECT_EQ(FileContents(),
                       (std::vector<std::wstring>{L"Anna", L"Bert", L"Carl", L"active Carl", L"VARIABLES"}));
         },
         {kWrite, kSaved, L"profiles changed"}},
    };
    script.Take();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(script.Take(), step.events);
    }
}

TEST_F(ProfilManagerTest, ReadsWhatTheFileHolds)
{
    struct {
        const char* what;
        // An empty string means that no file is created at all, not that an empty one is written.
        std::string file;
        std::vector<std::wstring> profiles;
        std::wstring active;
    } cases[] = {
        {"no file", "", {}, L"-"},
        {"an active profile that is not stored",
         R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME></PROFIL><ACTIVE_PROFIL>"|Bert|"</ACTIVE_PROFIL></PROFILMANAGER>)",
         {L"Anna"}, L"-"},
        {"a duplicate is dropped, a nameless profile keeps its number",
         R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="A" VALUE="1"/></PROFIL>)"
         R"(<PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="A" VALUE="2"/></PROFIL><PROFIL/>)"
         R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)",
         {L"Anna", L"#"}, L"Anna"},
        {"not a profile file", "garbage", {}, L"-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's manager may have left a file here. Removing one that doesn't exist
        // is no error.
        std::filesystem::remove(m_folder.Path() / "profile.prf");
        if (!c.file.empty())
            m_folder.Write("profile.prf", c.file);
        Manager manager(5, kFile);
        std::vector<std::wstring> names = Names(manager.GetProfilesSorted());
        for (std::wstring& name : names)
            if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos)
                name = L"#";
        EXPECT_EQ(names, c.profiles);
        EXPECT_EQ(NameOf(manager.GetActiveProfil()), c.active);
        // Of two profiles named Anna the first in the file wins, so A is "1" and not "2". The row
        // with a single profile stores no A, and a variable that isn't set reads as an empty text.
        if (const ProfilPtr anna = manager.Get(L"Anna")) {
            EXPECT_EQ(anna->GetVariable(L"A"), c.profiles.size() > 1 ? L"1" : L"");
        }
    }
}

TEST_F(ProfilManagerTest, GlobalVariablesAndCompressedSaving)
{
    m_folder.Write("profile.prf", R"(<PROFILMANAGER SAVE_COMPRESSED="1"><VARIABLES><CATEGORIES OPEN="3"/></VARIABLES>)"
                                  R"(<PROFIL><NAME>"|Anna|"</NAME></PROFIL></PROFILMANAGER>)");
    {
        // Nothing is changed or saved by hand in this block; the file is rewritten when the
        // manager goes out of scope.
        Manager manager(5, kFile);
        EXPECT_TRUE(manager.IsSaveCompressed());
        ASSERT_NE(manager.GetGlobalVariables().GetChild(L"CATEGORIES"), nullptr);
        EXPECT_EQ(manager.GetGlobalVariables().GetName(), L"VARIABLES");
    }
    // Written compressed: a zlib stream, not the UTF-16 mark; the switch itself is not written.
    const std::string bytes = m_folder.Read("profile.prf");
    // Ends the test here if the file is missing or too short, since the next check reads its first
    // byte.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78);
    const Node root = SavedFile();
    EXPECT_EQ(root.FindAttribute(L"SAVE_COMPRESSED"), nullptr);
    // The global variables survive a load and a save, including a child the manager was given by
    // the file.
    EXPECT_NE(root.GetChild(L"VARIABLES")->GetChild(L"CATEGORIES"), nullptr);
    Manager again(5, kFile);
    EXPECT_EQ(Names(again.GetProfilesSorted()), (std::vector<std::wstring>{L"Anna"}));
}

TEST_F(ProfilManagerTest, BeforeSaveComesFirst)
{
    // An empty file name makes a manager that works in memory alone.
    Manager manager(5, L"");
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    manager.AddProfil(true, anna);
    struct Writer : SigSlot::has_slots {
        // Disconnects while the profile pointer still exists. The writer is declared after the
        // manager, so it goes first and must not leave its slot connected.
        ~Writer() override { disconnect_all(); }
        int OnBeforeSave()
        {
            profil->SetVariable(L"SOUND_VOLUME", L"80");
            return 0;
        }
        ProfilPtr profil;
    } writer;
    writer.profil = anna;
    manager.BeforeSave.connect(&writer, &Writer::OnBeforeSave);
    Node root(L"PROFILMANAGER");
    // The signal is sent before the profiles are turned into nodes, so what a listener stores in a
    // profile at that moment still gets into this save.
    manager.SaveNode(root);
    EXPECT_EQ(root.GetChild(L"PROFIL")->GetChild(L"VALUE")->FindAttribute(L"VALUE")->GetText(), L"80");
    // Without a file nothing is written.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "profile.prf"));
}

// Names the node writer would change are stored as it writes them, so each profile reads back
// under its own name, and two names that clean alike are one name.
TEST_F(ProfilManagerTest, NamesAreKeptAsTheFileStoresThem)
{
    // Each of the first three contains something the node writer doesn't store as it stands;
    // "Carl" needs no cleaning and is used for the renames.
    const std::vector<std::wstring> typed = {L"Anna|\"s", L"<?xml", L"<!--x", L"Carl"};
    std::vector<std::wstring> stored;
    {
        Manager manager(5, kFile);
        for (const std::wstring& name : typed) {
            auto profil = std::make_shared<Misc::BaseProfil>(name);
            // Adding cleans the name inside the profile itself, so the caller's object shows the
            // stored name afterwards and is found under it.
            ASSERT_TRUE(manager.AddProfil(false, profil));
            EXPECT_TRUE(Engine::XML::IsStorableText(profil->GetName(), Engine::XML::StoredAs::TextValue));
            EXPECT_EQ(manager.Get(profil->GetName()), profil);
            stored.push_back(profil->GetName());
        }
        EXPECT_NE(stored[0], typed[0]);
        // Cleaned alike: the second is refused; empty once cleaned: refused.
        EXPECT_FALSE(manager.AddProfil(false, std::make_shared<Misc::BaseProfil>(stored[0])));
        // The typed form cleans to stored[0], which is taken, so it is refused just like the
        // cleaned form one line up.
        EXPECT_FALSE(manager.AddProfil(false, std::make_shared<Misc::BaseProfil>(typed[0])));
        EXPECT_FALSE(manager.AddProfil(false, std::make_shared<Misc::BaseProfil>(L"")));
        // A rename follows the same rule: cleaned, and refused when taken or empty.
        const ProfilPtr carl = manager.Get(L"Carl");
        // The quote after the bar is dropped and the bar stays, so "Carl|" is what the profile is
        // called and found under.
        carl->SetName(L"Carl|\"");
        EXPECT_EQ(carl->GetName(), L"Carl|");
        EXPECT_EQ(manager.Get(L"Carl|"), carl);
        // A refused rename leaves the old name untouched, both for a name already taken after
        // cleaning and for an empty one.
        EXPECT_FALSE(carl->SetName(typed[0]));
        EXPECT_EQ(carl->GetName(), L"Carl|");
        EXPECT_FALSE(carl->SetName(L""));
        EXPECT_EQ(carl->GetName(), L"Carl|");
        // The rename doesn't change Carl's place in the order, so the fourth expected name is
        // replaced where it stands.
        stored[3] = L"Carl|";
        // Looked up as the store keeps it.
        manager.SetActiveProfilByName(typed[0]);
        EXPECT_EQ(NameOf(manager.GetActiveProfil()), stored[0]);
        manager.SetActiveProfil(carl);
        // The active profile shows the name it keeps, not the one asked for.
        carl->SetName(L"Carl|\"");
        EXPECT_EQ(carl->GetName(), L"Carl|");
        // The text variable follows the active profile's name and must hold the cleaned form, so
        // Carl is made active before this rename.
        EXPECT_EQ(Engine::MyEngine::Instance().GetTextManager()->GetVariable(L"$(PLAYER_NAME)")->GetCurrentText(),
                  L"Carl|");

        auto temporary = std::make_shared<Misc::BaseProfil>(L"TEMPORARY");
        manager.SetTemporaryProfil(temporary);
        EXPECT_FALSE(manager.MakeTemporaryToProfil(L"", true));
        EXPECT_FALSE(manager.MakeTemporaryToProfil(typed[1], true));
        // With false the new profile is stored and Carl becomes active again, which is the state
        // the second manager has to find. The refused calls before it leave the temporary profile
        // in place for another try.
        EXPECT_TRUE(manager.MakeTemporaryToProfil(L"Dora|\"", false));
        EXPECT_EQ(temporary->GetName(), L"Dora|");
        stored.push_back(L"Dora|");
    }
    // The first manager has gone out of scope and written the file, so this one reads the names
    // back from disk. The order shows that Dora came last.
    Manager again(5, kFile);
    EXPECT_EQ(Names(again.GetProfilesSorted()), stored);
    EXPECT_EQ(NameOf(again.GetActiveProfil()), L"Carl|");
}

// The file is written beside itself first: a write that fails leaves the old one.
TEST_F(ProfilManagerTest, SaveThatFailsKeepsTheOldFile)
{
    {
        Manager manager(5, kFile);
        manager.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
    }
    // The reference for the comparison below: a complete file with Anna as its active profile.
    const std::string saved = m_folder.Read("profile.prf");
    // A disk that is full (a read-only folder stops no root).
    Engine::LogCapture capture;
    {
        // Declared before the manager, so it is destroyed after it and the limit of 16 bytes also
        // hits the save in the manager's destructor.
        const TestSupport::FileSizeLimit full(16);
        Manager manager(5, kFile);
        manager.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Bert"));
    }
    EXPECT_EQ(m_folder.Read("profile.prf"), saved);
    std::vector<std::wstring> errors;
    // Keeps the manager's error lines alone; the info and debug lines of the same saves are not
    // part of this check.
    for (const std::wstring& line : capture.Lines())
        if (line.starts_with(L"PROFIL") && line.find(L" ERR ") != std::wstring::npos)
            errors.push_back(Shorten(line));
    const std::wstring path = m_folder.Windows(L"profile.prf");
    const std::wstring error = L"PROFIL ERR 0 Misc::ProfilManager<class Misc::BaseProfil>::SaveToDisc profile.prf not "
                               L"saved, the file stays as it was: FWRITE " +
                               path + L" Failed! File too large";
    // When the file's active profile was activated, when Bert was, and at the end.
    EXPECT_EQ(errors, (std::vector<std::wstring>{error, error, error}));
}

// The constructor's switch, which a file's "SAVE_COMPRESSED" overrides; a file reads in either
// form, and each manager writes its own way.
TEST_F(ProfilManagerTest, CompressedSavingFromTheConstructorOrTheFile)
{
    struct {
        const char* what;
        // The form in which the first manager writes the file, before any switch is added to it.
        bool compressedBefore;
        // "SAVE_COMPRESSED" added to the file by hand; none when null.
        const wchar_t* fileSwitch;
        bool constructorCompressed;
        bool writtenCompressed;
    } cases[] = {
        {"plain by default", false, nullptr, false, false},
        {"compressed when constructed so", false, nullptr, true, true},
        {"a compressed file reads; the constructor decides", true, nullptr, false, false},
        {"the file's switch on wins", false, L"1", false, true},
        {"the file's switch off wins", true, L"0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Adding Anna as the active profile writes the file, and leaving the block writes it
            // again, so it exists in the wanted form before the next step.
            Manager before(5, kFile, c.compressedBefore);
            before.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Anna"));
        }
        if (c.fileSwitch != nullptr) {
            Node root = SavedFile();
            // A manager doesn't write this attribute itself, so it is put into the parsed tree and
            // saved in the same form as before. The switch is then the one thing that differs.
            root.AddAttribute(Engine::XML::Attribute(L"SAVE_COMPRESSED", std::wstring(c.fileSwitch)));
            Engine::XML::NodeFile::Save(root, kFile, c.compressedBefore ? 1 : 0, true, m_saveFolder);
        }
        {
            Manager manager(5, kFile, c.constructorCompressed);
            // Reading doesn't depend on the manager's own setting: a plain file and a compressed
            // one both give Anna.
            EXPECT_EQ(Names(manager.GetProfilesSorted()), (std::vector<std::wstring>{L"Anna"}));
            // Forces a save in the form this manager chose. A switch of "1" compresses although
            // the constructor said plain, and "0" writes plain although it said compressed.
            manager.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Bert"));
        }
        const std::string bytes = m_folder.Read("profile.prf");
        ASSERT_GE(bytes.size(), 2u);
        // A zlib stream begins 0x78; the plain writer's UTF-16 text with its byte-order mark.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]) == 0x78, c.writtenCompressed);
        EXPECT_EQ(FileContents(), (std::vector<std::wstring>{L"Anna", L"Bert", L"active Bert", L"VARIABLES"}));
        // A file left behind would be loaded by the next case, which expects to start with no
        // profiles.
        std::filesystem::remove(m_folder.Path() / "profile.prf");
    }
}

// A damaged file is never saved over: it is moved aside byte for byte, the manager goes on with
// the players it could read, and its next save writes a new file beside it.
TEST_F(ProfilManagerTest, ADamagedFileIsKeptAndTheNextSaveWritesBesideIt)
{
    {
        // Compression is switched on through LoadConfig, so the file on disk is a zlib stream, a
        // form in which a changed bit is noticed on reading.
        Manager manager(5, kFile);
        Node compressed(L"PROFILMANAGER");
        compressed.AddAttribute(Engine::XML::Attribute(L"SAVE_COMPRESSED", std::wstring(L"1")));
        manager.LoadConfig(compressed);
        manager.AddProfil(false, std::make_shared<Misc::BaseProfil>(L"Anna"));
        manager.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Bert"));
    }
    std::string damaged = m_folder.Read("profile.prf");
    // Makes sure that the middle byte changed next lies well behind the start of the stream, where
    // the data is.
    ASSERT_GT(damaged.size(), 16u);
    // Flips a single bit; the file keeps its length, so its size gives no hint of the damage.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x01);
    m_folder.Write("profile.prf", damaged);
    // The same for the file before it: a second one set aside takes the next name.
    m_folder.Write("profile.prf.bad", "set aside before");

    Engine::LogCapture capture;
    {
        // Construction already sets the damaged file aside. Nothing of it is taken over, not even
        // the players stored ahead of the changed byte.
        Manager manager(5, kFile);
        EXPECT_TRUE(manager.GetProfilesSorted().empty());
        manager.AddProfil(true, std::make_shared<Misc::BaseProfil>(L"Carl"));
    }
    // The name ending in .bad is taken, so the damaged file goes to .bad2 and the older one keeps
    // its contents.
    EXPECT_EQ(m_folder.Read("profile.prf.bad2"), damaged);
    EXPECT_EQ(m_folder.Read("profile.prf.bad"), "set aside before");
    // The new file holds Carl alone, in a fresh start beside the one that was kept.
    EXPECT_EQ(FileContents(), (std::vector<std::wstring>{L"Carl", L"active Carl", L"VARIABLES"}));
    std::vector<std::wstring> reported;
    // Cuts each matching line from "Engine::PlayerFile" to its last character that isn't a line
    // feed. One entry is expected although the file is saved several times afterwards, because the
    // new file reads whole.
    for (const std::wstring& line : capture.Lines())
        if (const std::size_t at = line.find(L"Engine::PlayerFile"); at != std::wstring::npos)
            reported.push_back(line.substr(at, line.find_last_not_of(L'\n') + 1 - at));
    EXPECT_EQ(reported, std::vector<std::wstring>{L"Engine::PlayerFile profile.prf ignored, it does not read whole (a "
                                                  L"damaged zlib stream): kept as profile.prf.bad2"});
}

} // namespace
