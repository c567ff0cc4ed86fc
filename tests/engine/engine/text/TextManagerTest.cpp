#include "engine/engine/text/TextManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/ApplicationParams.h"

namespace {

std::wstring Variable(const Engine::TextManager& manager, const std::wstring& name)
{
    std::wstring value = L"(unset)";
    manager.GetVariable(name, value);
    return value;
}

struct Expected {
    std::wstring name;
    std::wstring value;
};

void ExpectVariables(const Engine::TextManager& manager, std::initializer_list<Expected> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(Variable(manager, c.name), c.value);
    }
}

} // namespace

TEST(TextManager, TakesTheApplicationParametersAsTheyAreWhenItStartsListening)
{
    Engine::ApplicationParams params(L"Z:\\opt\\verdalune\\Verdalune.exe", L"Z:\\games", nullptr);
    Engine::TextManager manager;

    manager.ListenTo(params);

    ExpectVariables(manager, {
                                 {L"$(PRODUCT_NAME)", L"Verdalune"},
                                 {L"$(PRODUCT_NAME_UPPER)", L"VERDALUNE"},
                                 {L"$(APPSAVE_PATH)", L"Z:\\opt\\verdalune\\"},
                                 {L"$(VERSION_MAJOR)", L"0"},
                                 {L"$(VERSION_MINOR)", L"0"},
                                 {L"$(VERSION_BUILD)", L"0"},
                                 {L"$(VERSION_REVISION)", L"0"},
                                 {L"$(WORKING_DIRECTORY)", L"Z:\\games"},
                                 {L"$(APP_DIRECTORY)", L"Z:\\opt\\verdalune"},
                                 {L"$(SCREEN_SIZE)", L"(unset)"},
                             });
}

TEST(TextManager, FollowsTheApplicationParametersSignals)
{
    Engine::ApplicationParams params(L"Z:\\opt\\verdalune\\Verdalune.exe", L"Z:\\games", nullptr);
    Engine::TextManager manager;
    manager.ListenTo(params);

    Engine::XML::Node appParams(L"APP_PARAMS");
    appParams.AddAttribute(Engine::XML::Attribute(L"VERSION", std::wstring(L"1.2.30.4")));
    appParams.AddAttribute(Engine::XML::Attribute(L"PRODUCT_NAME", std::wstring(L"Mahjong Größe")));
    params.Load(appParams);
    params.SetSaveMode(Engine::APP_SAVE_PATH::WORKINGDIR);

    ExpectVariables(manager, {
                                 {L"$(PRODUCT_NAME)", L"Mahjong Größe"},
                                 {L"$(PRODUCT_NAME_UPPER)", L"MAHJONG GRößE"}, // ASCII letters only
                                 {L"$(APPSAVE_PATH)", L"Z:\\games\\"},
                                 {L"$(VERSION_MAJOR)", L"1"},
                                 {L"$(VERSION_MINOR)", L"2"},
                                 {L"$(VERSION_BUILD)", L"30"},
                                 {L"$(VERSION_REVISION)", L"4"},
                             });
}

TEST(TextManager, AVariableSetAgainTakesTheNewValue)
{
    Engine::TextManager manager;
    manager.SetVariable(L"$(PLAYER)", L"Ann");
    manager.SetVariable(L"$(PLAYER)", L"Ben");
    EXPECT_EQ(Variable(manager, L"$(PLAYER)"), L"Ben");
}
