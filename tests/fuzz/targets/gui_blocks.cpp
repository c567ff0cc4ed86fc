// A window's parameter blocks: the shape, texture and animation goals of a "WINDOW" node's
// "WINDOW_PARAMS", its "TEXT_PARAM", "TOOLTIP_PARAMS" and "FFD_PARAM" read into a window of a GUI
// system; every animation goal entered into the goal history, every goal field resolved, and
// every shape's quad computed in a 1024 x 768 parent.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "support/GUIWindowFixture.h"

namespace {

using Engine::GUIShape;
using Engine::QUAD;

// Every getter of the shape, and its quad (through a plain copy of the resolved fields).
void Resolve(const GUIShape& shape, const QUAD<float>& parent)
{
    GUIShape resolved;
    resolved.Interpolate(shape, shape, 1.0f);
    (void)shape.GetMoveRelativ(0);
    (void)shape.GetSizeRelativ(0);
    QUAD<float> out;
    resolved.ComputeQuad(out, parent);
}

void Resolve(const Engine::GUITextures& layer)
{
    Engine::GUITextures blended;
    blended.Interpolate(layer, layer, 0.5f);
    (void)layer.GetDrawQuads(0);
    (void)blended.NeedsRecache(0);
    (void)blended.IsAnimating(1);
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    const Engine::XML::Node* windowNode = &TestSupport::WindowNodeIn(root);

    Engine::GUISystem system;
    Engine::GUIWindow window(&system);
    TestSupport::LoadWindowGoals(window, *windowNode);
    std::vector<std::unique_ptr<Engine::GUIToolTippParam>> tooltips;
    if (const Engine::XML::Node* params = windowNode->GetChild(L"WINDOW_PARAMS")) {
        if (const Engine::XML::Node* text = params->GetChild(L"TEXT_PARAM"))
            window.GetText().Load(*text);
        if (const Engine::XML::Node* list = params->GetChild(L"TOOLTIP_PARAMS")) {
            for (const Engine::XML::Node* tooltip : list->GetChildren(L"TOOLTIP_PARAM"))
                tooltips.push_back(std::make_unique<Engine::GUIToolTippParam>(*tooltip, &window));
        }
        if (const Engine::XML::Node* ffd = params->GetChild(L"FFD_PARAM"))
            window.GetFFD().Load(*ffd);
    }

    for (const auto& [name, goal] : window.GetAnimGoals())
        window.PushGoalHistory(name);

    const QUAD<float> parent(Engine::RECTANGLE<float>(0.0f, 0.0f, 1024.0f, 768.0f));
    Resolve(window.GetActualState().Shape(), parent);
    for (const auto& [name, goal] : window.GetShapeGoals())
        Resolve(*goal, parent);
    for (const auto& [name, goal] : window.GetTextureGoals()) {
        Resolve(*goal);
        const Engine::GUITexturesGoal copy(*goal);
        Resolve(copy);
    }
    for (const auto& [name, goal] : window.GetAnimGoals()) {
        Resolve(*goal->GetShape(0), parent);
        Resolve(*goal->GetShapeMark(0), parent);
        Resolve(*goal->GetNormalTextures(0));
        Resolve(*goal->GetBackgroundTextures(0));
    }

    (void)window.GetText().GetText();
    (void)window.GetText().DetectTextSource();
    window.GetText().SetMarkBlend(0.5f);
    for (const auto& tooltip : tooltips)
        (void)tooltip->GetText();
    const Engine::GUIFFD copy(window.GetFFD());
    Fuzz::Check(copy.IsActive() == window.GetFFD().IsActive(), "a copied deformation is active as its source");
}

const Fuzz::Registration kTarget{"gui_blocks", Run};

} // namespace
