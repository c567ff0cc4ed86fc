#include "engine/engine/resources/TextMacros.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/ProcessPaths.h"
#include "support/EngineReset.h"

namespace {

using Engine::ExpandTextMacros;
using Engine::MyEngine;

struct MacroCase {
    const wchar_t* name;
    std::wstring value;
};

void ExpectMacros(std::initializer_list<MacroCase> cases)
{
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.name));
        std::wstring text = L"before";
        EXPECT_TRUE(Engine::ExpandTextMacrosInto(text, c.name));
        EXPECT_EQ(text, c.value);
        EXPECT_EQ(ExpandTextMacros(c.name), c.value);
    }
}

void LoadAppParams(const wchar_t* key, const std::wstring& value)
{
    Engine::XML::Node node(L"APP_PARAMS");
    node.AddAttribute(Engine::XML::Attribute(key, value));
    MyEngine::Instance().GetApplicationParams()->Load(node);
}

// Changes the engine's application parameters and puts them back afterwards.
class EngineMacros : public testing::Test {
protected:
    EngineMacros()
        : m_params(*MyEngine::Instance().GetApplicationParams())
        , m_versionText(m_params.GetVersionText())
        , m_fileVersionText(m_params.GetFileVersionText())
        , m_productName(m_params.GetProductName())
        , m_saveMode(m_params.GetSaveMode())
    {
    }

    ~EngineMacros() override
    {
        LoadAppParams(L"VERSION", m_versionText);
        LoadAppParams(L"FILE_VERSION", m_fileVersionText);
        LoadAppParams(L"PRODUCT_NAME", m_productName);
        m_params.SetSaveMode(m_saveMode);
    }

private:
    Engine::ApplicationParams& m_params;
    const std::wstring m_versionText;
    const std::wstring m_fileVersionText;
    const std::wstring m_productName;
    const Engine::APP_SAVE_PATH::Enumeration m_saveMode;
};

TEST_F(EngineMacros, ApplicationParamsMacros)
{
    LoadAppParams(L"VERSION", L"3.12.1.70000");
    LoadAppParams(L"PRODUCT_NAME", L"\u00e4pfel & mahjong");
    MyEngine::Instance().GetApplicationParams()->SetSaveMode(Engine::APP_SAVE_PATH::EXE);
    const std::wstring exePath = Platform::GetModuleFileName();
    const std::wstring programFolder = exePath.substr(0, exePath.rfind(L'\\'));
    ExpectMacros({
        {L"$(VERSION_MAJOR)", L"3"},
        {L"$(VERSION_MINOR)", L"12"},
        {L"$(VERSION_BUILD)", L"1"},
        {L"$(VERSION_REVISION)", L"70000"},
        {L"$(PRODUCT_NAME)", L"\u00e4pfel & mahjong"},
        {L"$(PRODUCT_NAME_UPPER)", L"\u00e4PFEL & MAHJONG"},
        {L"$(APPSAVE_PATH)", programFolder + L'\\'},
        {L"$(WORKING_DIRECTORY)", Platform::GetCurrentDirectory()},
        {L"$(APP_DIRECTORY)", programFolder},
    });
}

// Before the display starts, its mode is the configured resolution, 1024 by 768.
TEST(CursorAndDisplayMacros, ReadTheEnginesCursorAndDisplayMode)
{
    Engine::Cursor& cursor = *MyEngine::Instance().GetCursor();
    cursor.SetPosition({512.0f, 192.0f});
    ExpectMacros({
        {L"$(CURSOR_POS)", L"512 192"},
        {L"$(CURSOR_POS_X)", L"512"},
        {L"$(CURSOR_POS_Y)", L"192"},
        {L"$(CURSOR_POS_REL)", L"0.5 0.25"},
        {L"$(CURSOR_POS_REL_X)", L"0.5"},
        {L"$(CURSOR_POS_REL_Y)", L"0.25"},
        {L"$(SCREEN_SIZE)", L"1024 768"},
    });
    cursor.SetPosition({0.0f, 0.0f});
}

// Steps the engine's loop timers and leaves them unpaused and uncapped.
class TimerMacros : public testing::Test {
protected:
    ~TimerMacros() override
    {
        for (Engine::Timer* timer : {&update, &render}) {
            timer->SetPaused(0);
            timer->SetMaxStep(Engine::TimeMeasure::kNoMaxStep);
        }
    }

    Engine::Timer& update = MyEngine::Instance().GetUpdateTimer();
    Engine::Timer& render = MyEngine::Instance().GetRenderTimer();
};

TEST_F(TimerMacros, DeltasHaveSixSignificantDigits)
{
    update.UpdateByStep(1.0 / 3.0, false);
    render.UpdateByStep(1234567.0, false);
    ExpectMacros({{L"$(DELTA_TIME)", L"0.333333"}, {L"$(DELTA_TIME_RENDER)", L"1.23457e+06"}});

    update.SetMaxStep(0.125);
    update.UpdateByStep(2.0, false);
    render.UpdateByStep(0.0001, false);
    ExpectMacros({{L"$(DELTA_TIME)", L"0.125"}, {L"$(DELTA_TIME_RENDER)", L"0.0001"}});
}

TEST_F(TimerMacros, ElapsedTimeStandsStillWhilePaused)
{
    const double before = update.GetEffectiveTotal();
    update.UpdateByStep(2.5, false);
    const std::wstring elapsed = Engine::XML::ToText(before + 2.5);
    ExpectMacros({{L"$(ELAPSED_TIME)", elapsed}});

    update.SetPaused(-1);
    update.UpdateByStep(4.0, false);
    ExpectMacros({{L"$(ELAPSED_TIME)", elapsed}, {L"$(DELTA_TIME)", L"0"}});
}

TEST(TextMacroNames, OnlyAWholeExactNameIsAMacro)
{
    const wchar_t* texts[] = {
        L"", L"$(", L"$()", L"VERSION_MAJOR", L"$(version_major)", L"$(VERSION_MAJOR", L" $(VERSION_MAJOR)",
        L"$(VERSION_MAJOR) ", L"Version $(VERSION_MAJOR)", L"$(VERSION_MAJOR)$(VERSION_MINOR)", L"$(UNKNOWN)",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Engine::ToNarrowString(text));
        std::wstring value = L"untouched";
        EXPECT_FALSE(Engine::ExpandTextMacrosInto(value, text));
        EXPECT_EQ(value, L"untouched");
        EXPECT_EQ(ExpandTextMacros(text), text);
    }
}

} // namespace
