/*
 * Checks how ApplicationParams gets its names, versions and folders, first from the executable
 * path and version block, then from an APP_PARAMS node, and which signals it sends on a change.
 * Most tests pass fixed paths and a version block made in memory, so the results do not depend on
 * the program that runs them. SignalLog turns each signal into a line of text, which lets a test
 * compare number, order and content of the events at once. The save folder also depends on
 * environment variables, which the SaveFolder fixture sets and restores.
 */
#include "engine/engine/resources/ApplicationParams.h"

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "platform/kernel/ProcessPaths.h"
#include "platform/kernel/Version.h"
#include "platform/kernel/VersionInfo.h"

namespace {

using Engine::APP_SAVE_PATH;
using Engine::ApplicationParams;
using Engine::XML::Attribute;
using Engine::XML::Node;
using Platform::VersionInfo;
using Events = std::vector<std::wstring>;

// Windows style paths on drive Z. The save folder tests set Unix paths in the environment and
// expect them in this form, so /tmp/xdg becomes Z:\tmp\xdg.
constexpr wchar_t kExePath[] = L"Z:\\opt\\verdalune\\verdalune.exe";
constexpr wchar_t kWorkingFolder[] = L"Z:\\home\\ann\\play";

VersionInfo::StringTable Strings(std::uint16_t language, std::map<std::wstring, std::wstring> strings)
{
    return {{language, 1200}, std::move(strings)};
}

// Product version 3.2.1.7, file version 4.5.6.8, one German table.
VersionInfo ShippedLikeBlock()
{
    const std::wstring name = L"Verdalune Mahjong";
    // Each number holds two parts of a version, the first in the high 16 bits: 0x00040005 is 4.5
    // and 0x00060008 is 6.8. The file version pair comes before the product version pair.
    return VersionInfo(Platform::FixedFileInfo{0x00040005, 0x00060008, 0x00030002, 0x00010007},
                       {Strings(0x0407, {{L"ProductName", name},
                                         {L"FileDescription", L"Tiles"},
                                         {L"InternalName", name},
                                         {L"SavePath", name}})});
}

Node AppParams(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
{
    Node node(L"APP_PARAMS");
    for (const auto& [name, value] : attributes)
        node.AddAttribute(Attribute(name, std::wstring(value)));
    return node;
}

// Builds the text from the numbers, so tests can check the stored numbers apart from the version
// texts, which can differ from them after a load.
std::wstring Join(const Engine::VersionNumbers& version)
{
    return std::to_wstring(version.major) + L'.' + std::to_wstring(version.minor) + L'.' +
           std::to_wstring(version.build) + L'.' + std::to_wstring(version.revision);
}

// Writes every signal of the parameters it listens to as one line.
class SignalLog : public SigSlot::has_slots {
public:
    // Keeps a pointer to the parameters, which must outlive the log. Connecting happens after they
    // are constructed, so only later changes are recorded.
    explicit SignalLog(ApplicationParams& params) : m_params(&params)
    {
        params.SignalProductNameChanged.connect(this, &SignalLog::onProductName);
        params.SignalSavePathChanged.connect(this, &SignalLog::onSavePath);
        params.SignalVersionChanged.connect(this, &SignalLog::onVersion);
    }

    Events events;

private:
    // The homepage shows which keys were applied when the signal came.
    int onProductName(const std::wstring& name)
    {
        events.push_back(L"name " + name + L" homepage " + m_params->GetHomepage());
        return 0;
    }
    int onSavePath(const APP_SAVE_PATH::Enumeration& mode, const std::wstring& path)
    {
        // The mode is written as its number: 1 for APPDATA, 3 for EXE and 4 for WORKINGDIR.
        events.push_back(L"save " + std::to_wstring(mode) + L' ' + path);
        return 0;
    }
    int onVersion(const int& major, const int& minor, const int& build, const int& revision)
    {
        events.push_back(L"version " + Join({major, minor, build, revision}));
        return 0;
    }

    ApplicationParams* m_params;
};

TEST(ApplicationParamsConstruction, NamesComeFromTheExecutableThenTheVersionBlock)
{
    // These blocks carry strings only; without fixed file information they hold no version
    // numbers.
    const VersionInfo productOnly(std::nullopt, {Strings(0x0407, {{L"ProductName", L"Product"}})});
    const VersionInfo internalName(std::nullopt,
                                   {Strings(0x0407, {{L"ProductName", L"Product"}, {L"InternalName", L"Internal"}})});
    // The save directory name prefers SavePath, then InternalName, then ProductName. The order
    // written here plays no part, because std::map sorts the keys.
    const VersionInfo savePath(std::nullopt, {Strings(0x0407, {{L"SavePath", L"Saves"},
                                                              {L"ProductName", L"Product"},
                                                              {L"InternalName", L"Internal"}})});
    // The second table replaces the product name but has no homepage, so the one from the first
    // table stays.
    const VersionInfo laterTranslationWins(
        std::nullopt, {Strings(0x0407, {{L"ProductName", L"Deutsch"}, {L"Homepage", L"de.example"}}),
                       Strings(0x0409, {{L"ProductName", L"English"}})});
    // Without a block both names are the file name without its last extension: Mahjong.Deluxe.exe
    // gives Mahjong.Deluxe, and a name without a dot is used whole.
    struct {
        const wchar_t* exePath;
        const VersionInfo* block;
        const wchar_t* productName;
        const wchar_t* saveDirectoryName;
        const wchar_t* homepage;
    } cases[] = {
        {L"Z:\\games\\Mahjong.Deluxe.exe", nullptr, L"Mahjong.Deluxe", L"Mahjong.Deluxe", L""},
        {L"Z:\\games\\verdalune", nullptr, L"verdalune", L"verdalune", L""},
        {kExePath, &productOnly, L"Product", L"Product", L""},
        {kExePath, &internalName, L"Product", L"Internal", L""},
        {kExePath, &savePath, L"Product", L"Saves", L""},
        {kExePath, &laterTranslationWins, L"English", L"English", L"de.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.exePath) + " / " + Engine::ToNarrowString(c.productName));
        const ApplicationParams params(c.exePath, kWorkingFolder, c.block);
        EXPECT_EQ(params.GetProductName(), c.productName);
        EXPECT_EQ(params.GetSaveDirectoryName(), c.saveDirectoryName);
        EXPECT_EQ(params.GetHomepage(), c.homepage);
    }
}

TEST(ApplicationParamsConstruction, ReadsVersionsTextsAndFolders)
{
    const VersionInfo block = ShippedLikeBlock();
    const ApplicationParams params(kExePath, kWorkingFolder, &block);
    EXPECT_EQ(params.GetName(), L"APP_PARAMS");
    EXPECT_EQ(Join(params.GetProductVersion()), L"3.2.1.7");
    EXPECT_EQ(params.GetVersionText(), L"3.2.1.7");
    EXPECT_EQ(Join(params.GetFileVersion()), L"4.5.6.8");
    EXPECT_EQ(params.GetFileVersionText(), L"4.5.6.8");
    EXPECT_EQ(params.GetDescription(), L"Tiles");
    EXPECT_EQ(params.GetCopyright(), L"");
    // The directory has no backslash at its end, unlike the save paths in the tests below.
    EXPECT_EQ(params.GetAppDirectory(), L"Z:\\opt\\verdalune");
    EXPECT_EQ(params.GetExeName(), L"verdalune.exe");
    EXPECT_EQ(params.GetExePath(), kExePath);
    EXPECT_EQ(params.GetWorkingDirectory(), kWorkingFolder);
    EXPECT_EQ(params.GetSaveMode(), APP_SAVE_PATH::EXE);
}

TEST(ApplicationParamsConstruction, TheRunningProgramReadsItsOwnBlock)
{
    // Reads the test program itself, so that program must carry a version block with this product
    // name and the VERDALUNE_VERSION numbers. The fourth part of its version is 0.
    const ApplicationParams params;
    const std::wstring version = std::to_wstring(VERDALUNE_VERSION_MAJOR) + L'.' +
                                 std::to_wstring(VERDALUNE_VERSION_MINOR) + L'.' +
                                 std::to_wstring(VERDALUNE_VERSION_PATCH) + L".0";
    EXPECT_EQ(params.GetProductName(), L"Verdalune Mahjong");
    EXPECT_EQ(params.GetSaveDirectoryName(), L"Verdalune Mahjong");
    EXPECT_EQ(params.GetVersionText(), version);
    EXPECT_EQ(params.GetFileVersionText(), version);
    EXPECT_EQ(params.GetExePath(), Platform::GetModuleFileName());
    EXPECT_EQ(params.GetWorkingDirectory(), Platform::GetCurrentDirectory());
    EXPECT_EQ(params.GetAppDirectory() + L'\\' + params.GetExeName(), params.GetExePath());
}

// Members are built in the order they are declared: the block first, because params receives its
// address, then params, then the log that connects to it. They are destroyed in reverse, so the
// log goes before the parameters it points to.
class ApplicationParamsLoad : public testing::Test {
protected:
    ApplicationParamsLoad() : params(kExePath, kWorkingFolder, &m_block), log(params) {}

    VersionInfo m_block = ShippedLikeBlock();
    ApplicationParams params;
    SignalLog log;
};

TEST_F(ApplicationParamsLoad, VersionSetsLeadingNumbersOfBothVersions)
{
    struct {
        const wchar_t* text;
        const wchar_t* productVersion;
        const wchar_t* fileVersion;
    } cases[] = {
        {L"9", L"9.2.1.7", L"9.5.6.8"},
        {L"3.9", L"3.9.1.7", L"3.9.6.8"},
        {L"1.2.3.4.5", L"1.2.3.4", L"1.2.3.4"},
        {L"", L"3.2.1.7", L"4.5.6.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text));
        const VersionInfo block = ShippedLikeBlock();
        // A fresh object for each case, since the parts not given come from the current version.
        ApplicationParams fresh(kExePath, kWorkingFolder, &block);
        SignalLog freshLog(fresh);
        fresh.Load(AppParams({{L"VERSION", c.text}}));
        EXPECT_EQ(Join(fresh.GetProductVersion()), c.productVersion);
        EXPECT_EQ(Join(fresh.GetFileVersion()), c.fileVersion);
        // Both texts follow the product version.
        EXPECT_EQ(fresh.GetVersionText(), c.productVersion);
        EXPECT_EQ(fresh.GetFileVersionText(), c.productVersion);
        // An empty VERSION changes no number, yet the signal is still sent once and the file
        // version text still becomes 3.2.1.7.
        EXPECT_EQ(freshLog.events, Events{L"version " + std::wstring(c.productVersion)});
    }
}

TEST_F(ApplicationParamsLoad, FileVersionAloneLeavesTheProductVersion)
{
    // With this key the file version text follows the file numbers, and no signal is sent, as the
    // signal reports the product version.
    params.Load(AppParams({{L"FILE_VERSION", L"7.7"}}));
    EXPECT_EQ(Join(params.GetFileVersion()), L"7.7.6.8");
    EXPECT_EQ(params.GetFileVersionText(), L"7.7.6.8");
    EXPECT_EQ(params.GetVersionText(), L"3.2.1.7");
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ApplicationParamsLoad, TextKeysAndDescription)
{
    Node node = AppParams({{L"COPYRIGHT", L"(c) Verdalune"},
                           {L"HOMEPAGE", L"home.example"},
                           {L"HOMEPAGE_UPDATE", L"update.example"}});
    Node description(L"DESCRIPTION");
    // The description is the first property of the child node; the second is ignored.
    description.GetProperties().emplace_back(L"first");
    description.GetProperties().emplace_back(L"second");
    node.AddChild(description);
    params.Load(node);
    EXPECT_EQ(params.GetCopyright(), L"(c) Verdalune");
    EXPECT_EQ(params.GetHomepage(), L"home.example");
    EXPECT_EQ(params.GetUpdatePage(), L"update.example");
    EXPECT_EQ(params.GetDescription(), L"first");

    // A DESCRIPTION child without properties keeps the earlier text and does not clear it.
    Node emptyDescription(L"APP_PARAMS");
    emptyDescription.AddChild(Node(L"DESCRIPTION"));
    params.Load(emptyDescription);
    EXPECT_EQ(params.GetDescription(), L"first");
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ApplicationParamsLoad, NewProductNameIsAnnouncedOnceAfterAllKeys)
{
    // This is already the product name from the version block, so nothing is announced.
    params.Load(AppParams({{L"PRODUCT_NAME", L"Verdalune Mahjong"}}));
    EXPECT_TRUE(log.events.empty());

    params.Load(AppParams({{L"PRODUCT_NAME", L"Tiles Deluxe"}, {L"HOMEPAGE", L"tiles.example"}}));
    EXPECT_EQ(params.GetProductName(), L"Tiles Deluxe");
    // The new homepage in the event shows that HOMEPAGE was applied before the signal went out.
    EXPECT_EQ(log.events, Events{L"name Tiles Deluxe homepage tiles.example"});
}

TEST_F(ApplicationParamsLoad, SetSaveModeAlwaysAnnounces)
{
    // EXE is already the mode after construction, and the signal comes all the same. Load differs:
    // it stays silent while the folder is unchanged.
    params.SetSaveMode(APP_SAVE_PATH::EXE);
    params.SetSaveMode(APP_SAVE_PATH::WORKINGDIR);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(log.events, (Events{L"save 3 Z:\\opt\\verdalune\\", L"save 4 Z:\\home\\ann\\play\\"}));
}

// Sets the variables a test names and puts them back afterwards.
class SaveFolder : public testing::Test {
protected:
    // Runs after a failed check too, so changed variables do not reach later tests in the same
    // process.
    ~SaveFolder() override
    {
        for (const auto& [name, value] : m_saved)
            Put(name, value);
    }

    void SetVariable(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first call for a name stores the old value. Tests set the same variable
        // repeatedly, and a later call would save a test value as the original.
        if (!m_saved.contains(name)) {
            const char* old = getenv(name.c_str());
            // The text is copied at once, because the pointer from getenv may become invalid when
            // the variable is set. An empty optional means the variable was not set, which is
            // different from an empty value.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Put(name, value);
    }

private:
    static void Put(const std::string& name, const std::optional<std::string>& value)
    {
        // The last argument of setenv, 1, replaces a value that already exists.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(SaveFolder, EachModeHasItsFolder)
{
    // In APPDATA mode the variable APPDATA wins over XDG_DATA_HOME, which counts only as an
    // absolute path; otherwise .local/share below HOME is used. The EXE and WORKINGDIR folders are
    // used without the save directory name. The numbers 5 and -1 are no known mode and give an
    // empty path.
    struct {
        APP_SAVE_PATH::Enumeration mode;
        std::optional<std::string> appData;
        std::optional<std::string> xdgDataHome;
        const wchar_t* savePath;
    } cases[] = {
        {APP_SAVE_PATH::APPDATA, std::nullopt, "/tmp/xdg", L"Z:\\tmp\\xdg\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::APPDATA, std::nullopt, std::nullopt, L"Z:\\home\\ann\\.local\\share\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::APPDATA, std::nullopt, "relative", L"Z:\\home\\ann\\.local\\share\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::APPDATA, "/srv/appdata", "/tmp/xdg", L"Z:\\srv\\appdata\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::USER, std::nullopt, std::nullopt, L"Z:\\home\\ann\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::ALLUSER, std::nullopt, std::nullopt, L"Z:\\var\\lib\\Verdalune Mahjong\\"},
        {APP_SAVE_PATH::EXE, std::nullopt, std::nullopt, L"Z:\\opt\\verdalune\\"},
        {APP_SAVE_PATH::WORKINGDIR, std::nullopt, std::nullopt, L"Z:\\home\\ann\\play\\"},
        {static_cast<APP_SAVE_PATH::Enumeration>(5), std::nullopt, std::nullopt, L""},
        {static_cast<APP_SAVE_PATH::Enumeration>(-1), std::nullopt, std::nullopt, L""},
    };
    SetVariable("HOME", "/home/ann");
    // Removed so that values from the machine running the test cannot decide a folder; the
    // expected paths come from HOME and /var/lib.
    SetVariable("USERPROFILE", std::nullopt);
    SetVariable("ALLUSERSPROFILE", std::nullopt);
    const VersionInfo block = ShippedLikeBlock();
    // Created once, before the loop sets APPDATA and XDG_DATA_HOME, so the cases pass only if the
    // environment is read again when the mode is set.
    ApplicationParams params(kExePath, kWorkingFolder, &block);
    SignalLog log(params);
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.savePath));
        SetVariable("APPDATA", c.appData);
        SetVariable("XDG_DATA_HOME", c.xdgDataHome);
        // Cleared so that each case sees its own event alone; an unknown mode is announced too,
        // with an empty path.
        log.events.clear();
        params.SetSaveMode(c.mode);
        EXPECT_EQ(params.GetSavePath(), c.savePath);
        EXPECT_EQ(log.events, Events{L"save " + std::to_wstring(c.mode) + L' ' + c.savePath});
    }
}

TEST_F(SaveFolder, LoadAnnouncesAFolderThatChanged)
{
    SetVariable("APPDATA", std::nullopt);
    SetVariable("XDG_DATA_HOME", "/tmp/xdg");
    const VersionInfo block = ShippedLikeBlock();
    ApplicationParams params(kExePath, kWorkingFolder, &block);
    SignalLog log(params);

    // The program folder does not depend on the save directory name.
    params.Load(AppParams({{L"SAVE_DIRECTORY", L"Elsewhere"}}));
    EXPECT_TRUE(log.events.empty());
    // Uses the directory name kept from the load before, so the folder becomes
    // Z:\tmp\xdg\Elsewhere\.
    params.Load(AppParams({{L"APP_SAVE_PATH", L"APPDATA"}}));
    // Both keys together cause one event for the final folder.
    params.Load(AppParams({{L"SAVE_DIRECTORY", L"Tiles"}, {L"APP_SAVE_PATH", L"APPDATA"}}));
    // The same name again gives the same folder, so four loads leave two events.
    params.Load(AppParams({{L"SAVE_DIRECTORY", L"Tiles"}}));
    EXPECT_EQ(params.GetSaveMode(), APP_SAVE_PATH::APPDATA);
    EXPECT_EQ(log.events, (Events{L"save 1 Z:\\tmp\\xdg\\Elsewhere\\", L"save 1 Z:\\tmp\\xdg\\Tiles\\"}));
}

} // namespace
