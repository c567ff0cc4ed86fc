#pragma once
// Shared by the animation tests: nodes from text, textures in memory, a renderer in the engine's
// display, and texture managers that register textures by name.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/MakeNode.h"
#include "support/NullRenderer.h"

namespace AnimationTest {

using TestSupport::ParseNode;

// A texture of any rectangle and scale.
class TestTexture final : public TestSupport::CpuTexture2D {
public:
    TestTexture(std::uint32_t width, std::uint32_t height, float scaleX = 1.0f, float scaleY = 1.0f)
    {
        Create(width, height, {});
        m_scale = cml::vector2f(scaleX, scaleY);
    }
    void SetUsedRect(const Rect& rect) { m_usedRect = rect; }
};

class TestRenderer final : public TestSupport::NullRenderer {
public:
    TestRenderer()
        : NullRenderer(L"TestRenderer")
    {
        m_initialised = true;
        m_textureManager = std::make_shared<TestSupport::CpuTextureManager>(this);
    }
    Engine::TextureManager& Textures() { return *m_textureManager; }
};

// Texture managers that keep textures by name, made and released by the test renderer. A
// texture list registers one texture per child "TEXTURE" ("NAME", "SIZE" of two numbers, and
// "DEFAULT_ANIMATION" naming the one-frame animation it asks for).
class TestTextureManagers final : public Engine::TextureManagerAccess {
public:
    TestTextureManagers() { Install(this); }
    ~TestTextureManagers() override { Install(nullptr); }

    std::shared_ptr<TestTexture> Add(Engine::TextureManager& manager, const std::wstring& name, std::uint32_t width,
                                     std::uint32_t height, float scaleX = 1.0f, float scaleY = 1.0f)
    {
        auto texture = std::make_shared<TestTexture>(width, height, scaleX, scaleY);
        texture->SetName(name);
        textures[&manager][name] = texture;
        return texture;
    }

    std::weak_ptr<Engine::Texture2D> GetTexture(Engine::TextureManager& manager, const std::wstring& name) override
    {
        const auto held = textures.find(&manager);
        if (held == textures.end())
            return {};
        const auto found = held->second.find(name);
        return found == held->second.end() ? nullptr : found->second;
    }

    void Load(Engine::TextureManager& manager, const Engine::XML::Node& list,
              Engine::AnimationManager* animations) override
    {
        ++listsLoaded;
        for (const Engine::XML::Node* child : list.GetChildren(L"TEXTURE")) {
            std::wstring name;
            std::wstring defaultAnimation;
            std::uint32_t size[2] = {1, 1};
            child->GetAttribute(name, L"NAME");
            child->GetULongValues(L"SIZE", size);
            auto texture = Add(manager, name, size[0], size[1]);
            if (child->GetAttribute(defaultAnimation, L"DEFAULT_ANIMATION")) {
                Engine::AnimationManager* target =
                    animations ? animations : Engine::MyEngine::Instance().GetAnimationManager();
                target->AddDefaultAnimationFromTexture(defaultAnimation, texture);
            }
        }
    }

    std::weak_ptr<Engine::TextureManager> CreateTextureManager(Engine::IRenderer&) override
    {
        created.push_back(std::make_shared<TestSupport::CpuTextureManager>());
        return created.back();
    }

    void ReleaseTextureManager(Engine::IRenderer&, const std::weak_ptr<Engine::TextureManager>& manager) override
    {
        const std::shared_ptr<Engine::TextureManager> alive = manager.lock();
        if (!alive)
            return;
        ++released;
        std::erase(created, alive);
        textures.erase(alive.get());
    }

    SigSlot::signal0* GetDestroySignal(Engine::IRenderer&) override { return &destroyed; }

    // As the renderer's end: the announcement, then its texture managers go.
    void DestroyRenderer()
    {
        destroyed.emit();
        for (const auto& manager : created)
            textures.erase(manager.get());
        created.clear();
    }

    std::map<const Engine::TextureManager*, std::map<std::wstring, std::shared_ptr<Engine::Texture2D>>> textures;
    std::vector<std::shared_ptr<Engine::TextureManager>> created;
    SigSlot::signal0 destroyed;
    int listsLoaded = 0;
    int released = 0;
};

// The test renderer in the engine's display and the test texture managers installed while it
// lives.
class AnimationFixture : public ::testing::Test {
protected:
    AnimationFixture() { Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer); }
    ~AnimationFixture() override { Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer); }

    Engine::TextureManager& EngineTextures() { return renderer->Textures(); }

    std::shared_ptr<TestRenderer> renderer = std::make_shared<TestRenderer>();
    TestTextureManagers managers;
};

} // namespace AnimationTest
