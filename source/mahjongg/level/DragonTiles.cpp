/*
 * Builds, places, fades and tears down one dragon segment. The constructor hands a single drawer
 * to two cameras: the segment's own fits it without drawing, the board's draws it without fitting.
 * Place moves the window's blend and notifies the segment's camera, while the fitting itself is
 * left to Update. FadeOut ends in an atomic flag that IsFinished reads.
 */
#include "mahjongg/level/DragonTiles.h"

#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/Stein.h"

namespace Mahjongg {
namespace {

// Passes on the window's answer: FadeOut takes false as no blend to wait for, while Place ignores
// it.
bool SetGoal(Engine::GUIWindow& window, const wchar_t* goal, float speed)
{
    Engine::AnimGoalRequest request(goal, speed, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    return window.BlendToAnimGoal(request);
}

} // namespace

DragonLevel::DragonTiles::DragonTiles(const std::shared_ptr<Stein>& tile, DragonLevel& level, float position,
                                      const std::shared_ptr<Engine::GUIWindow>& prefab,
                                      std::shared_ptr<Engine::GUIWindow> levelWindow,
                                      std::shared_ptr<CameraGUISlot> boardCamera, const WindowSeam& seam)
    : m_tiles{tile}
    , m_parentWindow(std::move(levelWindow))
    , m_boardCamera(std::move(boardCamera))
{
    if (prefab) {
        // A null clone leaves the segment as if there were no prefab, since the later steps test
        // the window, picture and camera pointers.
        m_window = Engine::GUIWindow::CloneShared(prefab, true);
        if (m_window)
            m_picture = m_window->FindSubWindow(L"PICTURE");
    }
    const std::shared_ptr<MahjonggPropertys>& options = level.GetOptions();
    m_drawer = std::make_shared<SteinDrawer>(m_tiles, m_places, level.GetBlinkValueRef(), options);
    m_drawer->SetRenderer(level.GetRenderer());

    if (m_window) {
        const MahjonggPropertys::Settings& settings = options->GetSettings();
        m_camera = std::make_shared<CameraGUISlot>(level, seam ? seam(m_window) : nullptr, options);
        m_camera->SetScaleLimitsFromOptions(true, true, true);
        m_camera->SetOwnScales(settings.minScaleWindow, settings.maxScaleWindow, settings.maxScaleGes);
        if (m_boardCamera) {
            bool target = true;
            // Read once here; nothing in this class copies the direction again if the board
            // camera's changes later.
            m_camera->SetDepthDirection(m_boardCamera->GetDepthDirection(target), 0.0f);
        }
        // The segment's view follows its window at once and never zooms or drags.
        m_camera->SetFitDurationBase(0.0f);
        m_camera->SetZoomAllowed(false);
        m_camera->SetDragAllowed(false);
        m_camera->SetExtraBorderFromOptions(false);
        bool fit = true;
        bool draw = false;
        m_camera->AddDrawer(fit, draw, m_drawer);
    }

    // Runs before the window joins the level window, so it is already blended to its position by
    // then. Index and count are provisional until the next Place.
    Place(position, 0, 0);

    if (m_parentWindow && m_camera)
        m_parentWindow->AddSubWindow(m_window);
    // The board camera draws the tile where the segment's camera fitted it; without a camera
    // there is no fitted place to draw it at.
    if (m_boardCamera && m_camera) {
        bool fit = false;
        bool draw = true;
        m_boardCamera->AddDrawer(fit, draw, m_drawer);
    }
}

DragonLevel::DragonTiles::~DragonTiles()
{
    if (m_parentWindow && m_window)
        m_parentWindow->RemoveSubWindow(m_window);
    if (m_boardCamera)
        m_boardCamera->RemoveDrawer(m_drawer);
    if (m_camera)
        m_camera->RemoveDrawer(m_drawer);
    // Members die in reverse order of declaration, which would take m_places and m_tiles before
    // the drawer and camera; these resets let go of both first.
    m_camera.reset();
    m_drawer.reset();
    m_picture.reset();
    m_window.reset();
}

void DragonLevel::DragonTiles::Place(float position, std::int32_t index, std::int32_t count)
{
    m_position = position;
    if (m_picture) {
        const wchar_t* goal = PictureGoal(index, count);
        // Compares the text, not the pointers, so an equal goal from another literal is not set
        // again.
        if (m_pictureGoal != goal) {
            m_pictureGoal = goal;
            SetGoal(*m_picture, goal, 0.0f);
        }
    }
    // The blend is the costly part of a frame; a segment that stands keeps its look.
    if (m_window && !(m_placed && position == m_placedAt)) {
        const float power = 1.0f;
        // A failed blend leaves m_placed false, so the next Place tries again even at the same
        // position. After a successful one at 0.25, another call with 0.25 skips the blend and
        // 0.26 runs it.
        m_placed = m_window->SetAnimBetweenGoals(L"ANI_START", L"ANI_GOAL", position, power);
        m_placedAt = position;
        if (m_camera)
            m_camera->onWindowChanged();
    }
}

void DragonLevel::DragonTiles::FadeOut()
{
    if (!m_camera || !m_window) {
        m_finished.store(true, std::memory_order_release);
        return;
    }
    // Connected before the blend starts, so a goal reached within that call is not missed.
    m_window->sigGoalReached.connect(this, &DragonTiles::onGoalReached);
    if (!SetGoal(*m_window, L"ANI_OFF", 1.0f))
        m_finished.store(true, std::memory_order_release);
}

// Whichever goal is reported ends the fade, as the arguments are ignored.
int DragonLevel::DragonTiles::onGoalReached(Engine::GUIWindow*, const std::wstring&)
{
    m_finished.store(true, std::memory_order_release);
    return 0;
}

void DragonLevel::DragonTiles::Update(float elapsed)
{
    if (m_camera) {
        m_camera->Update(elapsed);
        m_camera->FitIfNeeded();
    }
    // Outside the camera test because the drawer exists even without a window.
    m_drawer->Update(elapsed);
}

} // namespace Mahjongg
