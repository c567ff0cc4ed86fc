#include "engine/engine/text/TextManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace {

// The three signals of the application parameters, as the text manager is connected to them.
struct ParameterSignals {
    SigSlot::signal1<const std::wstring&> productName;
    SigSlot::signal2<const Engine::APP_SAVE_PATH::Enumeration&, const std::wstring&> savePath;
    SigSlot::signal4<const int&, const int&, const int&, const int&> version;
};

std::wstring Variable(const Engine::TextManager& manager, const std::wstring& name)
{
    std::wstring value = L"(unset)";
    manager.GetVariable(name, value);
    return value;
}

} // namespace

TEST(TextManager, KeepsTheMacroVariablesOfTheApplicationParameters)
{
    ParameterSignals signals;
    Engine::TextManager manager;
    signals.productName.connect(&manager, &Engine::TextManager::onProductNameChanged);
    signals.savePath.connect(&manager, &Engine::TextManager::onSavePathChanged);
    signals.version.connect(&manager, &Engine::TextManager::onVersionChanged);

    signals.productName.emit(L"Verdalune Mahjong");
    signals.savePath.emit(Engine::APP_SAVE_PATH::APPDATA, L"Z:\\home\\ann\\.local\\share\\Verdalune Mahjong\\");
    signals.version.emit(1, 2, 30, 4);
    manager.SetDirectories(L"Z:\\games\\verdalune", L"Z:\\opt\\verdalune");

    struct {
        std::wstring name;
        std::wstring value;
    } cases[] = {
        {L"$(PRODUCT_NAME)", L"Verdalune Mahjong"},
        {L"$(PRODUCT_NAME_UPPER)", L"VERDALUNE MAHJONG"},
        {L"$(APPSAVE_PATH)", L"Z:\\home\\ann\\.local\\share\\Verdalune Mahjong\\"},
        {L"$(VERSION_MAJOR)", L"1"},
        {L"$(VERSION_MINOR)", L"2"},
        {L"$(VERSION_BUILD)", L"30"},
        {L"$(VERSION_REVISION)", L"4"},
        {L"$(WORKING_DIRECTORY)", L"Z:\\games\\verdalune"},
        {L"$(APP_DIRECTORY)", L"Z:\\opt\\verdalune"},
        {L"$(SCREEN_SIZE)", L"(unset)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(Variable(manager, c.name), c.value);
    }
}

TEST(TextManager, ANewValueReplacesTheOldAndTheSlotsLetTheEmissionGoOn)
{
    Engine::TextManager manager;
    EXPECT_EQ(manager.onProductNameChanged(L"Alt"), 0);
    EXPECT_EQ(manager.onProductNameChanged(L"Neu"), 0);
    EXPECT_EQ(manager.onSavePathChanged(Engine::APP_SAVE_PATH::EXE, L"C:\\"), 0);
    EXPECT_EQ(manager.onVersionChanged(1, 0, 0, 0), 0);
    EXPECT_EQ(Variable(manager, L"$(PRODUCT_NAME)"), L"Neu");
    EXPECT_EQ(Variable(manager, L"$(PRODUCT_NAME_UPPER)"), L"NEU");
}
