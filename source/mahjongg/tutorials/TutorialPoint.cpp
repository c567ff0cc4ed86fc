/*
 * Turns configured coordinates into a point and an area in screen pixels, computed anew on each
 * call from the window's current quad or, without a window, from the render target. Receivers of
 * the two hook signals can still alter the result before it is returned. Construction and copying
 * only find or take over the window; listening to it begins with RecheckWindow. From then on a
 * change of the window's quad goes through onWindowChanged to Changed, and whoever receives that
 * asks for the coordinates again.
 */
#include "mahjongg/tutorials/TutorialPoint.h"

#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

namespace {

// A rectangle of the size centred on the point, as a quad (top-left, top-right, bottom-right,
// bottom-left).
Engine::QUAD<float> CenteredQuad(const cml::vector2f& size, const cml::vector2f& center)
{
    // Size 1 around centre 0.5 spans 0 to 1; around centre 0 it spans -0.5 to 0.5.
    const float left = center[0] - size[0] / 2.0f;
    const float top = center[1] - size[1] / 2.0f;
    return Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, left + size[0], top + size[1]));
}

} // namespace

TutorialPoint::TutorialPoint(TutorialManager* manager, const Engine::XML::Node& node)
    : Engine::NamedObject(node)
    , m_manager(manager)
{
    std::wstring prefab;
    if (manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        // The prefab comes first so that the attributes read below override it one by one. An
        // unknown prefab leaves the defaults.
        if (const std::shared_ptr<TutorialPoint> source = manager->GetPointPrefab(prefab))
            *this = *source;
    }
    if (node.GetAttribute(m_windowName, L"GUIWINDOW"))
        m_window = Internal::FindWindow(manager, m_windowName);
    // The position doubles as the centre of the area, so the area centres have to be read after it
    // to override it. A position of 0.5, 0.5 with the default size of 1 covers the whole window.
    if (Internal::ReadPair(node, L"RELATIV", m_relative, true))
        m_relativeAreaCenter = m_relative;
    if (Internal::ReadPair(node, L"ABSOLUT", m_absolute, false))
        m_absoluteAreaCenter = m_absolute;
    Internal::ReadPair(node, L"RELATIV_AREA_CENTER", m_relativeAreaCenter, true);
    Internal::ReadPair(node, L"ABSOLUT_AREA_CENTER", m_absoluteAreaCenter, false);
    Internal::ReadPair(node, L"RELATIV_AREA", m_relativeAreaSize, true);
    Internal::ReadPair(node, L"ABSOLUT_AREA", m_absoluteAreaSize, false);
}

// The manager is set here because the assignment does not touch it. The slots start empty, so a
// copy hears nothing until its own RecheckWindow.
TutorialPoint::TutorialPoint(const TutorialPoint& other)
    : Engine::NamedObject(other)
    , SigSlot::has_slots()
    , m_manager(other.m_manager)
{
    *this = other;
}

TutorialPoint::~TutorialPoint()
{
    // The window may emit on another thread while this point goes.
    disconnect_all();
}

TutorialPoint& TutorialPoint::operator=(const TutorialPoint& other)
{
    if (&other == this)
        return *this;
    m_window = other.m_window;
    m_windowName = other.m_windowName;
    m_relative = other.m_relative;
    m_absolute = other.m_absolute;
    m_relativeAreaSize = other.m_relativeAreaSize;
    m_relativeAreaCenter = other.m_relativeAreaCenter;
    m_absoluteAreaSize = other.m_absoluteAreaSize;
    m_absoluteAreaCenter = other.m_absoluteAreaCenter;
    return *this;
}

std::unique_ptr<Engine::Object> TutorialPoint::Clone() const
{
    return std::make_unique<TutorialPoint>(*this);
}

Engine::RECTANGLE<std::uint32_t> TutorialPoint::RenderRect()
{
    return Engine::MyEngine::Instance().GetDisplay()->GetRenderRect();
}

cml::vector2f TutorialPoint::GetPoint()
{
    cml::vector2f point;
    if (m_window != nullptr) {
        const Engine::GUIWindowState& state = m_window->UpdateCachedValues();
        // In a window spanning x = 100 to 300, relative 0.5 plus 10 pixels gives 210.
        point = state.cachedQuad.GetRelPoint(m_relative) + m_absolute;
    } else {
        const Engine::RECTANGLE<std::uint32_t> render = RenderRect();
        const auto inPixels = render.GetRelPoint(Engine::RECTANGLE<std::uint32_t>::RelPoint(m_relative[0], m_relative[1]));
        point = cml::vector2f(static_cast<float>(inPixels[0]), static_cast<float>(inPixels[1])) + m_absolute;
    }
    PointComputed.emit(*this, point);
    return point;
}

// With a window the area lies around m_relativeAreaCenter; without one it lies around GetPoint, so
// PointComputed is emitted on the way and a receiver's change shifts the area too.
Engine::RECTANGLE<float> TutorialPoint::GetArea()
{
    Engine::QUAD<float> quad = CenteredQuad(m_relativeAreaSize, m_relativeAreaCenter);
    if (m_window != nullptr) {
        const Engine::GUIWindowState& state = m_window->UpdateCachedValues();
        quad = state.cachedQuad.GetRelQuad(quad);
    } else {
        const Engine::RECTANGLE<std::uint32_t> render = RenderRect();
        const cml::vector2f point = GetPoint();
        // An empty render target divides by 1 instead of 0.
        const float width = render.R == 0 ? 1.0f : static_cast<float>(render.R);
        const float height = render.B == 0 ? 1.0f : static_cast<float>(render.B);
        // Back from pixels to shares of the screen: x = 400 of 800 is 0.5, and a relative size of
        // 0.25 then spans 0.375 to 0.625, or 300 to 500 pixels.
        const cml::vector2f center(std::trunc(point[0]) / width, std::trunc(point[1]) / height);
        const Engine::QUAD<float> relative = CenteredQuad(m_relativeAreaSize, center);
        Engine::QUAD<float> pixels;
        const Engine::QUAD<float>::Point* from[] = {&relative.c0, &relative.c1, &relative.c2, &relative.c3};
        Engine::QUAD<float>::Point* to[] = {&pixels.c0, &pixels.c1, &pixels.c2, &pixels.c3};
        for (int i = 0; i < 4; ++i) {
            const auto corner = render.GetRelPoint(Engine::RECTANGLE<std::uint32_t>::RelPoint((*from[i])[0], (*from[i])[1]));
            *to[i] = Engine::QUAD<float>::Point(static_cast<float>(corner[0]), static_cast<float>(corner[1]));
        }
        quad = pixels;
    }
    // Pixel offsets for left, top, right and bottom: size 20 around centre 5 gives -5 and 15, so
    // the area becomes 20 wider and its middle moves by 5. They are added along the screen axes,
    // even for a rotated window.
    const float a = m_absoluteAreaCenter[0] - m_absoluteAreaSize[0] / 2.0f;
    const float b = m_absoluteAreaCenter[1] - m_absoluteAreaSize[1] / 2.0f;
    const float c = a + m_absoluteAreaSize[0];
    const float d = b + m_absoluteAreaSize[1];
    quad.c0 += Engine::QUAD<float>::Point(a, b);
    quad.c1 += Engine::QUAD<float>::Point(c, b);
    quad.c2 += Engine::QUAD<float>::Point(c, d);
    quad.c3 += Engine::QUAD<float>::Point(a, d);
    // A rotated quad is answered with the upright rectangle around it.
    Engine::RECTANGLE<float> area = quad.GetBoundingRect();
    AreaComputed.emit(*this, area);
    return area;
}

void TutorialPoint::RecheckWindow(const bool* find)
{
    if (m_window == nullptr)
        return;
    // Disconnecting first keeps repeated calls from connecting twice.
    m_window->sigQuadChanged.disconnect(this);
    if (find == nullptr || !*find)
        return;
    // The lookup may find nothing; the point then counts from the screen, and later calls return
    // at the top.
    m_window = Internal::FindWindow(m_manager, m_windowName);
    if (m_window != nullptr)
        m_window->sigQuadChanged.connect(this, &TutorialPoint::onWindowChanged, SigSlot::kDefaultPriority);
}

int TutorialPoint::onWindowChanged(Engine::GUIWindow*)
{
    Changed.emit();
    return 0;
}

} // namespace Tutorial
