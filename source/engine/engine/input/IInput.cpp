#include "engine/engine/input/IInput.h"

namespace Engine {

IInput::IInput(const std::wstring& name, InputBaseParams* params)
    : NamedObject(name)
    , m_params(params)
{
}

IInput::~IInput() = default;

void IInput::Update(const float&) {}

void IInput::Reset() {}

void IInput::SetBank(bool bank)
{
    m_bank.store(bank);
}

} // namespace Engine
