#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class GUIWindow;
namespace XML {
class Node;
}
} // namespace Engine

namespace Tutorial {

class TutorialManager;

// A point and an area on a GUI window, in the window's relative coordinates plus pixels, or on
// the screen when the point has no window. Read from "POINT" nodes.
class TutorialPoint : public Engine::NamedObject, public SigSlot::has_slots {
public:
    // The window's quad was computed anew (while the point listens to it).
    SigSlot::signal0 Changed;
    // Hooks for an embedding game, at the end of GetArea and GetPoint: a receiver may change
    // the answer.
    SigSlot::signal2<TutorialPoint&, Engine::RECTANGLE<float>&> AreaComputed;
    SigSlot::signal2<TutorialPoint&, cml::vector2f&> PointComputed;

    // The manager (not owned; may be null) holds the point pool and the GUI system.
    TutorialPoint(TutorialManager* manager, const Engine::XML::Node& node);
    TutorialPoint(const TutorialPoint& other);
    ~TutorialPoint() override;
    // The window, its name and the coordinates; the name, the signals and the listening stay.
    TutorialPoint& operator=(const TutorialPoint& other);

    std::unique_ptr<Engine::Object> Clone() const override;

    // Screen pixels.
    cml::vector2f GetPoint();
    Engine::RECTANGLE<float> GetArea();
    // Stops listening to the window; with find the window is looked up again by its name and
    // listened to. A point that never found its window does nothing.
    void RecheckWindow(const bool* find);

    const std::shared_ptr<Engine::GUIWindow>& GetWindow() const { return m_window; }
    const std::wstring& GetWindowName() const { return m_windowName; }

private:
    int onWindowChanged(Engine::GUIWindow* window);
    // The render target's size in pixels.
    static Engine::RECTANGLE<std::uint32_t> RenderRect();

    TutorialManager* m_manager;
    std::shared_ptr<Engine::GUIWindow> m_window;
    std::wstring m_windowName;
    cml::vector2f m_relative{0.0f, 0.0f};
    cml::vector2f m_absolute{0.0f, 0.0f};
    cml::vector2f m_relativeAreaSize{1.0f, 1.0f};
    cml::vector2f m_relativeAreaCenter{0.0f, 0.0f};
    cml::vector2f m_absoluteAreaSize{0.0f, 0.0f};
    cml::vector2f m_absoluteAreaCenter{0.0f, 0.0f};
};

} // namespace Tutorial
