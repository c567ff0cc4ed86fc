#include "engine/plugins/openal/OALSound.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/sound/SoundManager.h"

TEST(OALSound, WithoutADeviceTheSoundManagerRunsSilentOnTheNullBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
    EXPECT_EQ(sound->GetName(), L"OALSound");
    manager.InstallSound(sound);
    Engine::LogCapture capture;

    EXPECT_TRUE(manager.Init());

    EXPECT_EQ(manager.GetSound()->GetName(), L"NULLSOUND");
    ASSERT_FALSE(capture.Lines().empty());
    const std::wstring line = capture.Lines().front();
    EXPECT_EQ(line.substr(0, 10), L"SOUND     ");
    EXPECT_NE(line.find(L" ERR 0  OpenAL::OALSound::Init no OpenAL device"), std::wstring::npos) << line;
}
