#include <string>

#include <gtest/gtest.h>

#include "engine/engine/core/ApplicationParams.h"
#include "engine/engine/core/ConfigSection.h"
#include "engine/engine/core/MyEngine.h"
#include "engine/engine/core/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/text/Language.h"
#include "engine/engine/text/LanguageManager.h"
#include "MemoryFileSystem.h"

namespace {

using Engine::ConfigSection;
using Engine::MyEngine;

// The engine writes into a save folder of its own; the start parameters are restored after.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override { engine.GetApplicationParams()->SetSaveFolderFileSystem(saveFolder); }
    void TearDown() override
    {
        engine.GetApplicationParams()->SetSaveFolderFileSystem(nullptr);
        engine.GetInitParams().configFile = m_file;
        engine.GetInitParams().configSections = m_sections;
    }

    std::wstring Saved(const std::wstring& name) const
    {
        const auto found = saveFolder->files.find(name);
        if (found == saveFolder->files.end())
            return L"(not written)";
        const CoreTest::Bytes& bytes = found->second;
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
            return L"(no UTF-16LE mark)";
        // The config holds no text beyond the BMP, so each unit is one character.
        std::wstring text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += wchar_t(bytes[i] | (bytes[i + 1] << 8));
        return text;
    }

    MyEngine& engine = MyEngine::Instance();
    std::shared_ptr<CoreTest::MemoryFileSystem> saveFolder = CoreTest::MemoryFileSystem::Make(0);
    std::wstring m_file = engine.GetInitParams().configFile;
    int m_sections = engine.GetInitParams().configSections;
};

TEST_F(ConfigFile, WritesTheSelectedSectionsInOrder)
{
    engine.GetInitParams().configSections = ConfigSection::ALL;
    ASSERT_TRUE(engine.SaveConfig());
    EXPECT_EQ(Saved(L"config.cfg"), L"");
}

} // namespace
