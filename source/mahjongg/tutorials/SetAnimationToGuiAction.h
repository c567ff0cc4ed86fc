#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mahjongg/tutorials/IAction.h"

namespace Engine {
class Animation2D;
class GUIWindow;
} // namespace Engine

namespace Tutorial {

// Puts one animation on a texture layer of windows.
class SetAnimationToGuiAction final : public IAction {
public:
    SetAnimationToGuiAction(TutorialManager* manager, const Engine::XML::Node& node);
    SetAnimationToGuiAction(const SetAnimationToGuiAction& other) = default;

    std::unique_ptr<Engine::Object> Clone() const override;
    std::shared_ptr<IAction> CloneAction() const override;
    // Every window's texture goal of the texture goal's name, else its actual NORMAL layer,
    // shows the action's animation; all windows share that one animation.
    void Start() override;

    const std::vector<std::shared_ptr<Engine::GUIWindow>>& GetWindows() const { return m_windows; }
    const std::shared_ptr<Engine::Animation2D>& GetAnimation() const { return m_animation; }
    const std::wstring& GetTextureGoal() const { return m_textureGoal; }

private:
    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    std::shared_ptr<Engine::Animation2D> m_animation;
    std::wstring m_textureGoal;
};

} // namespace Tutorial
