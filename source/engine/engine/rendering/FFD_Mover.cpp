/*
 * Builds the mover a node asks for and holds what movers share: the grid pointer, the time step
 * reader and default grab handling. CreateFromNode constructs the concrete mover first and then
 * loads it through the virtual Load, so node values replace the constructor's. GrabAt and Release
 * do nothing here, so a mover without masses can ignore the cursor.
 */
#include "engine/engine/rendering/FFD_Mover.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_LinearMover.h"
#include "engine/engine/rendering/FFD_Spring.h"

namespace Engine {

FFD_Mover::FFD_Mover(std::shared_ptr<FFD> grid)
    : m_grid(std::move(grid))
{
}

FFD_Mover::~FFD_Mover() = default;

std::shared_ptr<FFD_Mover> FFD_Mover::CreateFromNode(std::shared_ptr<FFD> grid, const XML::Node& node)
{
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    std::shared_ptr<FFD_Mover> mover;
    // Defaults until Load: one movement per second and no fixed step.
    if (type == L"LINEAR")
        mover = std::make_shared<FFD_LinearMover>(std::move(grid), 1.0f, false, -1.0f);
    else
        mover = std::make_shared<FFD_Spring>(std::move(grid));
    mover->Load(node);
    return mover;
}

bool FFD_Mover::Load(const XML::Node& node)
{
    Object::Load(node);
    return true;
}

bool FFD_Mover::ReadTimeStep(const XML::Node& node, double& step)
{
    const XML::Attribute* attribute = node.FindAttribute(L"TIMESTEP");
    if (attribute == nullptr)
        return false;
    const std::vector<std::wstring> values = XML::ValueList(attribute->GetText(), L' ').ToStrings();
    if (values.empty())
        return false;
    double read = XML::ReadValue<double>(values[0]);
    // "1 60" gives about 0.0167. A divisor of 0 gives infinity or NaN, which the finite test below
    // rejects.
    if (values.size() >= 2)
        read /= XML::ReadValue<double>(values[1]);
    if (!std::isfinite(read))
        return false;
    step = read;
    return true;
}

void FFD_Mover::GrabAt(const cml::vector2f&, const float&)
{
}

void FFD_Mover::Release()
{
}

void FFD_Mover::SetFFD(std::shared_ptr<FFD> grid)
{
    m_grid = std::move(grid);
}

} // namespace Engine
