#pragma once

#include <memory>

#include "engine/engine/foundation/ReadableTypeName.h"
#include "misc/BaseSelectValue.h"

namespace Engine {
class Animation2D;
}

namespace Mahjongg {

// A background picture of the board: its own copies of the animation shown behind the board and
// of the one shown in the chooser. Items of the BackgroundManager.
class Background : public Misc::BaseSelectValue {
public:
    static constexpr const wchar_t* kWindowName = L"DRAW_BACKGROUND";

    Background();
    ~Background() override;

    // "ANIMATION": a copy as the picture and as the thumbnail; then "THUMB": a copy as the
    // thumbnail. A name the animation manager does not hold gives an empty animation.
    void LoadData(const Engine::XML::Node& node) override;
    // With a picture: it goes on the NORMAL and MARK layers of the window "DRAW_BACKGROUND"
    // (when the GUI has one). Without one nothing changes.
    void OnSelected() override;
    void OnDeselected() override;

    const std::shared_ptr<Engine::Animation2D>& GetAnimation() const { return m_animation; }
    const std::shared_ptr<Engine::Animation2D>& GetThumbnail() const { return m_thumbnail; }

private:
    std::shared_ptr<Engine::Animation2D> m_animation;
    std::shared_ptr<Engine::Animation2D> m_thumbnail;
};

// A copy of a registered animation from the engine's animation manager; empty without the name
// or without a manager.
std::shared_ptr<Engine::Animation2D> CloneCatalogAnimation(const Engine::XML::Node& node, const wchar_t* key);

} // namespace Mahjongg

namespace Engine {
template <>
struct ReadableTypeName<Mahjongg::Background> {
    static std::wstring Get() { return L"class Mahjongg::Background"; }
};
} // namespace Engine
