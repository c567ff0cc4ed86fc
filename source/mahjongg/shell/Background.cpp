/*
 * Loads a background's picture and thumbnail from its catalog node and puts the picture on the
 * board window when the background is selected. LoadData fills the two pointers; OnSelected reads
 * only the picture and does nothing until there is one. Engine lookups that throw an engine error
 * are handled as if the thing looked up were absent, so neither step passes such an error on.
 */
#include "mahjongg/shell/Background.h"

#include <string>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"

namespace Mahjongg {

std::shared_ptr<Engine::Animation2D> CloneCatalogAnimation(const Engine::XML::Node& node, const wchar_t* key)
{
    std::wstring name;
    if (!node.GetAttribute(name, key))
        return nullptr;
    try {
        Engine::AnimationManager* animations = Engine::MyEngine::Instance().GetAnimationManager();
        return animations != nullptr ? animations->CloneAnimation2D(name) : nullptr;
    } catch (const Engine::error&) {
        return nullptr;
    }
}

Background::Background() = default;

Background::~Background() = default;

void Background::LoadData(const Engine::XML::Node& node)
{
    // Without the attribute an earlier picture stays; with it, a failed clone clears the picture
    // and the thumbnail.
    if (node.FindAttribute(L"ANIMATION") != nullptr) {
        m_animation = CloneCatalogAnimation(node, L"ANIMATION");
        // Both pointers share one copy until a "THUMB" attribute gives the thumbnail its own.
        m_thumbnail = m_animation;
    }
    if (node.FindAttribute(L"THUMB") != nullptr)
        m_thumbnail = CloneCatalogAnimation(node, L"THUMB");
}

void Background::OnSelected()
{
    if (!m_animation)
        return;
    Engine::GUISystem* system = nullptr;
    try {
        system = Engine::MyEngine::Instance().GetGUISystem();
    } catch (const Engine::error&) {
        return;
    }
    if (system == nullptr)
        return;
    // The render step draws the window's layers under the frame lock.
    const Engine::GUISystem::FrameLock frame(*system);
    const std::shared_ptr<Engine::GUIWindow> window = system->FindWindow(kWindowName);
    if (!window)
        return;
    // Shown from the window's next draw: its pictures are read on other threads meanwhile.
    for (const Engine::Animation2D::Frame& frame : m_animation->GetFrames()) {
        // The loop's frame hides the lock of the same name, which still holds until the method
        // returns. A part whose texture is already gone is skipped.
        for (const Engine::Animation2D::FramePart& part : frame.parts) {
            if (const std::shared_ptr<Engine::Texture2D> texture = part.texture.lock())
                texture->DecodeAhead();
        }
    }
    window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(m_animation);
    window->GetActualState().Layer(Engine::GUIAnimKind::MARK).SetAnimation(m_animation);
    window->SetDirty(true, true, true, true, false);
}

void Background::OnDeselected()
{
}

} // namespace Mahjongg
