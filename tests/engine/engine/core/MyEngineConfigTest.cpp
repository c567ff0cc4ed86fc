/*
 * Checks saving and loading of the engine's config file against a file system held in memory.
 * SaveConfig writes the sections chosen in configSections as UTF-16LE XML into the save folder,
 * where the fixture reads the bytes back as text. LoadConfigSections applies chosen sections of a
 * parsed tree, and LoadConfig starts from the stored file. The last test chains loading and saving
 * to show that damaged input settles into a stable file. Engine and display are shared by the
 * process, so changed settings are put back afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/Language.h"
#include "engine/engine/text/LanguageManager.h"
#include "support/EngineReset.h"

namespace {

using Engine::ConfigSection;
using Engine::MyEngine;

// The engine writes into a save folder of its own; the start parameters are restored after.
class ConfigFile : public ::testing::Test {
protected:
    // From here SaveConfig writes into the files map of saveFolder, which the tests inspect, clear
    // and fill directly.
    void SetUp() override { engine.GetApplicationParams()->SetSaveFolderFileSystem(saveFolder); }
    void TearDown() override
    {
        engine.GetApplicationParams()->SetSaveFolderFileSystem(nullptr);
        engine.GetInitParams().configFile = m_file;
        engine.GetInitParams().configSections = m_sections;
    }

    // Returns the stored file as text. A missing file or a missing byte order mark comes back as a
    // bracketed message, so a failed comparison names its cause and the bytes are not decoded
    // wrongly.
    std::wstring Saved(const std::wstring& name) const
    {
        const auto found = saveFolder->files.find(name);
        if (found == saveFolder->files.end())
            return L"(not written)";
        const CoreTest::Bytes& bytes = found->second;
        // The size is tested first, so the two bytes of the mark exist when they are read.
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
            return L"(no UTF-16LE mark)";
        // The config holds no text beyond the BMP, so each unit is one character.
        std::wstring text;
        // Starts behind the two-byte mark and joins each pair low byte first: 3C 00 becomes
        // 0x003C, the character <. The condition i + 1 < size ignores a single byte left at the
        // end.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += wchar_t(bytes[i] | (bytes[i + 1] << 8));
        return text;
    }

    // The engine reference comes first because the start parameters below are read through it.
    // They are captured at construction, before a test body can change them.
    MyEngine& engine = MyEngine::Instance();
    std::shared_ptr<CoreTest::MemoryFileSystem> saveFolder = CoreTest::MemoryFileSystem::Make(0);
    std::wstring m_file = engine.GetInitParams().configFile;
    int m_sections = engine.GetInitParams().configSections;
};

TEST_F(ConfigFile, WritesTheSelectedSectionsInOrder)
{
    const std::wstring head = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<CONFIG>\n";
    const std::wstring display =
        L"\t<DISPLAY>\n"
        L"\t\t<ACTUAL_MODE RESOLUTION=\"1024 768\" FORMAT=\"UNKNOWN\" REFRESH_RATE=\"0\" WINDOW_SIZE=\"1024 768\" FULLSCREEN=\"1\" RENDERER_WINDOW_DEPEDENCY=\"SYNC\"/>\n"
        L"\t\t<DIMENSIONS MIN_WINDOWSIZE=\"0 0\" MAX_WINDOWSIZE=\"32768 32768\" MIN_RESOLUTION=\"0 0\" MAX_RESOLUTION=\"32768 32768\" ONLY_KNOWN_RESOLUTIONS=\"0\" USE_RES_TO_USE=\"1\" USE_RES_TO_AVOID=\"0\" GREATER_AS_DESKTOP=\"0\">\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1024 768\"/>\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1280 700\"/>\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1600 900\"/>\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1680 1050\"/>\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1920 1080\"/>\n"
        L"\t\t\t<RES_TO_USE RESOLUTION=\"1920 1200\"/>\n"
        L"\t\t</DIMENSIONS>\n"
        L"\t\t<FORMAT FORMAT_DEPTH_STENCIL=\"D24S8_U\" USE_DEPTH_STENCIL=\"1\">\n"
        L"\t\t\t<FORMAT_ORDER FORMAT=\"ARGB8_U\"/>\n"
        L"\t\t\t<FORMAT_ORDER FORMAT=\"XRGB8_U\"/>\n"
        L"\t\t\t<FORMAT_ORDER FORMAT=\"R5G6B5_U\"/>\n"
        L"\t\t\t<FORMAT_ORDER FORMAT=\"X1RGB5_U\"/>\n"
        L"\t\t\t<FORMAT_ORDER FORMAT=\"BGRA8_U\"/>\n"
        L"\t\t\t<BREAK_AFTER FORMAT=\"ARGB8_U\"/>\n"
        L"\t\t\t<BREAK_AFTER FORMAT=\"XRGB8_U\"/>\n"
        L"\t\t\t<BREAK_AFTER FORMAT=\"R5G6B5_U\"/>\n"
        L"\t\t\t<BREAK_AFTER FORMAT=\"X1RGB5_U\"/>\n"
        L"\t\t\t<BREAK_AFTER FORMAT=\"BGRA8_U\"/>\n"
        L"\t\t</FORMAT>\n"
        L"\t\t<RENDERER SAVE_FXCACHE=\"1\" LOAD_FXCACHE=\"1\" FXCACHE_DIR=\"FXCache\\\"/>\n"
        L"\t</DISPLAY>\n";
    const std::wstring sound = L"\t<SOUND USE_3D=\"0\" SOUND_VOLUME=\"50\" MUSIC_VOLUME=\"50\"/>\n";
    // The sections appear in the order display, input, sound, language, and an unselected one
    // leaves no trace, not even an empty element. With 0 selected no file is created at all.
    struct {
        int sections;
        std::wstring file;
    } cases[] = {
        {ConfigSection::ALL,
         head + display +
             L"\t<INPUT MOUSE_INPUT=\"\" KEY_INPUT=\"\" JOY_INPUT=\"\" SCAN_DBL_CLICKS=\"0\" "
             L"USE_SYSTEM_DBL_CLICK_TIME=\"1\" DBL_CLICK_TIME=\"250\"/>\n" + sound + L"\t<LANGUAGE> </LANGUAGE>\n</CONFIG>"},
        {ConfigSection::LANGUAGE, head + L"\t<LANGUAGE> </LANGUAGE>\n</CONFIG>"},
        {ConfigSection::DISPLAY | ConfigSection::SOUND, head + display + sound + L"</CONFIG>"},
        {0, L"(not written)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sections);
        // Without this the row with 0 sections would find the file of the row before and not the
        // missing one it expects.
        saveFolder->files.clear();
        engine.GetInitParams().configSections = c.sections;
        // Choosing no section still counts as success; a false result is kept for a save that
        // could not be done, as in the next test.
        EXPECT_TRUE(engine.SaveConfig());
        EXPECT_EQ(Saved(L"config.cfg"), c.file);
    }
}

TEST_F(ConfigFile, ReportsWhenNothingWasWritten)
{
    // With no file name there is nothing to write to, so the save reports false.
    engine.GetInitParams().configFile.clear();
    EXPECT_FALSE(engine.SaveConfig());

    engine.GetInitParams().configFile = L"config.cfg";
    // Replaces the fixture's folder with one that takes no files. TearDown detaches it from the
    // engine again.
    engine.GetApplicationParams()->SetSaveFolderFileSystem(CoreTest::MemoryFileSystem::Make(0, {}, true));
    EXPECT_FALSE(engine.SaveConfig());
}

TEST_F(ConfigFile, LoadsOnlyTheSelectedReadableSections)
{
    Engine::DisplayBaseParams& display = engine.GetDisplay()->GetBaseParams();
    const std::wstring kept = display.fxCacheDir;
    Engine::XML::Node config;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        config, L"<CONFIG><DISPLAY><RENDERER FXCACHE_DIR=\"Other\\\"/></DISPLAY><LANGUAGE ACTIVE_LANGUAGE=\"xx\"/></CONFIG>"));

    // The tree holds both sections, so the mask alone decides what is applied: this call changes
    // the cache folder and must not hand the language on.
    engine.LoadConfigSections(config, ConfigSection::DISPLAY);
    EXPECT_EQ(display.fxCacheDir, L"Other\\");
    EXPECT_EQ(engine.GetLanguageManager()->GetPendingLanguage(), L"");

    engine.LoadConfigSections(config, ConfigSection::LANGUAGE);
    // Loading requests the language and leaves it pending, which is why the pending value is
    // checked and later withdrawn.
    EXPECT_EQ(engine.GetLanguageManager()->GetPendingLanguage(), L"xx");
    engine.GetLanguageManager()->RequestLanguage(L"");
    display.fxCacheDir = kept;
}

TEST_F(ConfigFile, SurvivesAnyNumberOfLoadsAndSaves)
{
    Engine::DisplayBaseParams& display = engine.GetDisplay()->GetBaseParams();
    // The whole display section is saved into a node, so the Load at the end can restore every
    // value that Save covers, not just the cache folder.
    Engine::XML::Node kept(L"DISPLAY");
    display.Save(kept);
    engine.GetInitParams().configFile = L"config.cfg";
    engine.GetInitParams().configSections = ConfigSection::ALL;
    // LoadConfig looks for config.cfg in the registered file systems, so the folder that receives
    // the saves has to be registered as well.
    Engine::FileSystems::Instance().Add(saveFolder);

    // The reader takes the unquoted value x" ", a quote included; a removed comment brings two
    // lone surrogates together; a nameless element.
    const struct {
        // DIMENSIONS stands behind the odd RENDERER in the first case and before it in the second,
        // so damage that spreads in either direction would lose MIN_RESOLUTION.
        const wchar_t* display;
        const wchar_t* fxCacheDir;
    } cases[] = {
        {L"<DISPLAY><RENDERER FXCACHE_DIR=x\" \" SAVE_FXCACHE=\"1\"/><DIMENSIONS MIN_RESOLUTION=\"1024 768\"/></DISPLAY>",
         L"x "},
        {L"<DISPLAY><DIMENSIONS MIN_RESOLUTION=\"1024 768\"/><RENDERER FXCACHE_DIR=\"Cache\xD800<!---->\xDC00\\\"/></DISPLAY>",
         L"Cache\xD800\\"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << number++);
        const std::wstring text =
            std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<CONFIG>") + c.display + L"< A=\"1\"/></CONFIG>";
        // Builds the file by hand: the mark FF FE, then each unit low byte first, so 0xD800 is
        // stored as 00 D8. This keeps the lone surrogates, which a text conversion might replace.
        CoreTest::Bytes bytes{0xFF, 0xFE};
        for (const wchar_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        saveFolder->files[L"config.cfg"] = bytes;

        std::vector<CoreTest::Bytes> saved;
        // The first cycle reads the handmade file, the later ones read what the cycle before
        // wrote.
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle);
            ASSERT_TRUE(engine.LoadConfig());
            ASSERT_TRUE(engine.SaveConfig());
            saved.push_back(saveFolder->files[L"config.cfg"]);
            Engine::XML::Node file;
            // Parses the saved bytes on their own, so the check covers the file itself and not
            // just the values in memory.
            ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(file, saved.back()));
            const Engine::XML::Node* section = file.GetChild(L"DISPLAY");
            ASSERT_NE(section, nullptr);
            const Engine::XML::Node* dimensions = section->GetChild(L"DIMENSIONS");
            ASSERT_NE(dimensions, nullptr);
            std::wstring minimum;
            EXPECT_TRUE(dimensions->GetAttribute(minimum, L"MIN_RESOLUTION"));
            EXPECT_EQ(minimum, L"1024 768");
        }
        EXPECT_EQ(display.fxCacheDir, c.fxCacheDir);
        // The first save may tidy up the handmade text; after that, loading and saving must give
        // the same bytes again.
        EXPECT_EQ(saved[1], saved[0]);
        EXPECT_EQ(saved[2], saved[0]);
    }

    Engine::FileSystems::Instance().Remove(saveFolder);
    display.Load(kept);
}

} // namespace
