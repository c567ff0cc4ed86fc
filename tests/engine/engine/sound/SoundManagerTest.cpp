#include "engine/engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/NullSound.h"

namespace {

class FakeSound : public Engine::ISound {
public:
    FakeSound(const std::wstring& name, bool starts)
        : Engine::ISound(name)
        , m_starts(starts)
    {
    }

    bool Init() override
    {
        ++initCalls;
        return m_starts;
    }
    void SetFocus(const bool& hasFocus) override { focus.push_back(hasFocus); }

    int initCalls = 0;
    std::vector<bool> focus;

private:
    bool m_starts;
};

std::wstring ErrorMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::error& failure) {
        return failure.message;
    }
    return L"(nothing thrown)";
}

// The messages of the captured lines, after the line head.
std::vector<std::wstring> Messages(const Engine::LogCapture& capture)
{
    std::vector<std::wstring> messages;
    for (const std::wstring& line : capture.Lines()) {
        const auto start = line.find(L"Engine::");
        messages.push_back(start == std::wstring::npos ? line : line.substr(start));
    }
    return messages;
}

} // namespace

TEST(SoundManager, WithoutBackEndInitAndGetSoundThrow)
{
    Engine::SoundManager manager;
    struct {
        const char* what;
        std::function<void()> action;
        std::wstring message;
    } cases[] = {
        {"Init", [&] { manager.Init(); }, L"No Sound Plugin attached!"},
        {"GetSound", [&] { manager.GetSound(); }, L"No Sound assigned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorMessage(c.action), c.message);
    }
    EXPECT_FALSE(manager.IsInitialised());
}

TEST(SoundManager, InstallAndUninstallWriteTheirLines)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", true);
    Engine::LogCapture capture;

    manager.InstallSound(sound);
    EXPECT_EQ(manager.GetSound(), sound.get());
    manager.UninstallSound(sound);

    EXPECT_EQ(Messages(capture), (std::vector<std::wstring>{
                                     L"Engine::SoundManager::InstallSound OALSound installed!\n",
                                     L"Engine::SoundManager::UninstallSound OALSound uninstalled! -> No Sound assigned\n",
                                 }));
    EXPECT_EQ(ErrorMessage([&] { manager.GetSound(); }), L"No Sound assigned");
}

TEST(SoundManager, UninstallingABackEndThatIsNotInstalledKeepsTheInstalledOne)
{
    Engine::SoundManager manager;
    auto old = std::make_shared<FakeSound>(L"Old", true);
    auto current = std::make_shared<FakeSound>(L"Current", true);
    manager.InstallSound(old);
    manager.InstallSound(current); // a second registration replaces the first

    Engine::LogCapture capture;
    manager.UninstallSound(old); // the first registration goes afterwards
    manager.UninstallSound(nullptr);

    EXPECT_EQ(manager.GetSound(), current.get());
    EXPECT_EQ(Messages(capture), std::vector<std::wstring>{
                                     L"Engine::SoundManager::UninstallSound \"Old\" is not the installed sound\n"});
}

TEST(SoundManager, InitStartsTheInstalledBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", true);
    manager.InstallSound(sound);

    EXPECT_TRUE(manager.Init());
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(sound->initCalls, 1);
    EXPECT_EQ(manager.GetSound(), sound.get());

    const bool focus = false;
    manager.GetSound()->SetFocus(focus);
    EXPECT_EQ(sound->focus, std::vector<bool>{false});
}

TEST(SoundManager, ABackEndThatCannotStartLeavesTheGameSilentOnTheNullBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", false);
    manager.InstallSound(sound);
    Engine::LogCapture capture;

    EXPECT_TRUE(manager.Init());
    EXPECT_TRUE(manager.IsInitialised());
    ASSERT_NE(dynamic_cast<NullS::NullSound*>(manager.GetSound()), nullptr);
    EXPECT_EQ(manager.GetSound()->GetName(), L"NullSound");
    manager.GetSound()->SetFocus(true);
    EXPECT_TRUE(sound->focus.empty());
    EXPECT_EQ(Messages(capture), std::vector<std::wstring>{
                                     L"Engine::SoundManager::Init OALSound failed to start; NullSound stands in, "
                                     L"the game runs silent\n"});

    // Releasing the back-ends leaves no sound at all, the stand-in included.
    manager.UninstallSound(sound);
    EXPECT_EQ(ErrorMessage([&] { manager.GetSound(); }), L"No Sound assigned");
    EXPECT_FALSE(manager.IsInitialised());
}

TEST(SoundManager, LaterSoundNodesOverrideEarlierSettingsAndSaveKeepsAll)
{
    Engine::XML::Node defaults(L"SOUND");
    defaults.AddAttribute(Engine::XML::Attribute(L"MUSIC", std::wstring(L"0.8")));
    defaults.AddAttribute(Engine::XML::Attribute(L"EFFECTS", std::wstring(L"1")));
    Engine::XML::Node device(L"DEVICE");
    device.AddAttribute(Engine::XML::Attribute(L"ID", std::wstring(L"default")));
    defaults.AddChild(device);

    Engine::XML::Node config(L"SOUND");
    config.AddAttribute(Engine::XML::Attribute(L"MUSIC", std::wstring(L"0.3")));
    Engine::XML::Node otherDevice(L"DEVICE");
    otherDevice.AddAttribute(Engine::XML::Attribute(L"ID", std::wstring(L"usb")));
    config.AddChild(otherDevice);

    Engine::SoundManager manager;
    EXPECT_TRUE(manager.Load(defaults));
    EXPECT_TRUE(manager.Load(config));

    Engine::XML::Node saved(L"SOUND");
    manager.Save(saved);
    std::wstring music, effects;
    EXPECT_TRUE(saved.GetAttribute(music, L"MUSIC"));
    EXPECT_TRUE(saved.GetAttribute(effects, L"EFFECTS"));
    EXPECT_EQ(music, L"0.3");
    EXPECT_EQ(effects, L"1");
    EXPECT_EQ(saved.GetAttributes().size(), 2u);
    ASSERT_EQ(saved.CountChildren(L"DEVICE"), 1u);
    std::wstring id;
    EXPECT_TRUE(saved.GetChild(L"DEVICE")->GetAttribute(id, L"ID"));
    EXPECT_EQ(id, L"usb");
}

TEST(SoundManager, SavingWithoutSettingsWritesAnEmptyNode)
{
    Engine::SoundManager manager;
    Engine::XML::Node saved(L"SOUND");
    manager.Save(saved);
    EXPECT_TRUE(saved.IsEmpty(true));
}
