#include "engine/engine/input/InputBaseParams.h"

namespace Engine {

InputBaseParams::~InputBaseParams() = default;

void InputBaseParams::Load(const XML::Node&) {}

void InputBaseParams::Save(XML::Node&) const {}

} // namespace Engine
