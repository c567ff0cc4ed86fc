#include "engine/engine/animation/AnimationManager.h"

#include <utility>
#include <vector>

#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"Animationmanager", L"ANIMATION");

// After every slot of lower priority.
constexpr std::uint32_t kDestroyPriority = 2147483647u;

void Debug(const wchar_t* method, const std::wstring& name)
{
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get() << method << L' ' << name;
}

IRenderer* EngineRenderer()
{
    try {
        return MyEngine::Instance().GetRenderer();
    } catch (const error&) {
        return nullptr;
    }
}

} // namespace

AnimationManager::AnimationManager() = default;

AnimationManager::~AnimationManager()
{
    // The renderer may announce its end on another thread: no slot of this manager runs once
    // its members start to go.
    disconnect_all();
    if (!m_textureManager.expired()) {
        if (IRenderer* renderer = EngineRenderer())
            TextureManagerAccess::Get().ReleaseTextureManager(*renderer, m_textureManager);
    }
}

void AnimationManager::Load(const XML::Node& node)
{
    if (const XML::Node* textures = node.GetChild(L"TEXTURES"))
        LoadTextureList(*textures);
    if (const XML::Node* files = node.GetChild(L"TEXTURE_FILES")) {
        for (const XML::Property& file : files->GetProperties()) {
            // A file that cannot be read leaves the tree empty, which loads nothing.
            XML::Node tree;
            XML::NodeFile::Load(tree, file.GetText());
            LoadTextureList(tree);
        }
    }
    for (const XML::Node* file : node.GetChildren(L"TEXTURE_FILE")) {
        XML::Node tree;
        if (XML::NodeFile::LoadDescribed(tree, *file))
            LoadTextureList(tree);
    }
    for (const XML::Node* child : node.GetChildren(L"ANIMATION_2D")) {
        auto animation = std::make_shared<Animation2D>(std::wstring(), *this);
        animation->Load(*child);
        // A taken name keeps the first animation; this one goes.
        Add(animation);
    }
}

bool AnimationManager::AddDefaultAnimationFromTexture(const std::wstring& name, const std::weak_ptr<Texture2D>& texture)
{
    const bool added = Add(std::make_shared<Animation2D>(name, texture, *this));
    Debug(L"Engine::AnimationManager::AddDefaultAnimationFromTexture", name);
    return added;
}

std::shared_ptr<Animation2D> AnimationManager::CloneAnimation2D(const std::wstring& name)
{
    const std::shared_ptr<Animation2D> found = Get(name);
    if (!found)
        return nullptr;
    Debug(L"Engine::AnimationManager::CloneAnimation2D", found->GetName());
    return found->CloneAnimation();
}

std::shared_ptr<Animation2D> AnimationManager::CreateAnimationFromTexture(const std::wstring& name,
                                                                          const std::weak_ptr<Texture2D>& texture)
{
    Debug(L"Engine::AnimationManager::CreateAnimationFromTexture", name);
    return std::make_shared<Animation2D>(name, texture, *this);
}

std::weak_ptr<TextureManager> AnimationManager::GetTextureManager(const bool& create)
{
    std::lock_guard guard(m_textureManagerLock);
    if (!create || !m_textureManager.expired())
        return m_textureManager;
    IRenderer* renderer = EngineRenderer();
    if (renderer == nullptr)
        return m_textureManager;
    m_textureManager = TextureManagerAccess::Get().CreateTextureManager(*renderer);
    if (!m_textureManager.expired())
        ConnectToRenderer(*renderer);
    return m_textureManager;
}

void AnimationManager::SetTextureManager(const std::weak_ptr<TextureManager>& manager)
{
    const std::shared_ptr<TextureManager> alive = manager.lock();
    std::lock_guard guard(m_textureManagerLock);
    if (!alive || alive == m_textureManager.lock())
        return;
    m_textureManager = manager;
    if (IRenderer* renderer = EngineRenderer())
        ConnectToRenderer(*renderer);
}

int AnimationManager::onRendererDestroyed()
{
    Clear();
    std::lock_guard guard(m_textureManagerLock);
    m_textureManager.reset();
    return 0;
}

void AnimationManager::ConnectToRenderer(IRenderer& renderer)
{
    if (SigSlot::signal0* destroyed = TextureManagerAccess::Get().GetDestroySignal(renderer)) {
        // Once per renderer, however often the texture manager changes.
        destroyed->disconnect(this);
        destroyed->connect(this, &AnimationManager::onRendererDestroyed, kDestroyPriority);
    }
}

void AnimationManager::LoadTextureList(const XML::Node& list)
{
    if (const std::shared_ptr<TextureManager> own = GetTextureManager(true).lock())
        TextureManagerAccess::Get().Load(*own, list, this);
}

} // namespace Engine
