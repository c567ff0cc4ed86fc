/*
 * Registers the texture and animation lists that a catalog node names, then lets the base class
 * load the items. The order matters because a Background clones its animations by name while it
 * loads, so the names must be registered by then.
 */
#include "mahjongg/shell/BackgroundManager.h"

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"

namespace Mahjongg {

namespace {

// Taking the getter as a member pointer lets both managers share one try block. A thrown engine
// error becomes null, which the callers test before they load into the manager.
template <class Manager>
Manager* EngineManager(Manager* (Engine::MyEngine::*getter)() const)
{
    try {
        return (Engine::MyEngine::Instance().*getter)();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

} // namespace

void LoadCatalogLists(const Engine::XML::Node& node)
{
    Engine::AnimationManager* animations = EngineManager(&Engine::MyEngine::GetAnimationManager);
    for (const Engine::XML::Node* file : node.GetChildren(L"TEXTURE_FILE")) {
        Engine::TextureManager* textures = EngineManager(&Engine::MyEngine::GetTextureManager);
        Engine::XML::Node list;
        // The manager is tested first, so without one the list file is not even read.
        if (textures != nullptr && Engine::XML::NodeFile::LoadDescribed(list, *file))
            textures->Load(list, animations, Engine::TextureLoadParams());
    }
    for (const Engine::XML::Node* file : node.GetChildren(L"ANIMATION_FILE")) {
        Engine::XML::Node list;
        if (animations != nullptr && Engine::XML::NodeFile::LoadDescribed(list, *file))
            animations->Load(list);
    }
}

BackgroundManager::BackgroundManager()
    : ValueSelectManager(kVariableName)
{
}

void BackgroundManager::Load(const Engine::XML::Node& node)
{
    LoadCatalogLists(node);
    ValueSelectManager::Load(node);
}

} // namespace Mahjongg
