#include "engine/engine/input/IInputPlugin.h"

namespace Engine {

IInputPlugin::IInputPlugin(const std::wstring& name)
    : NamedObject(name)
{
}

IInputPlugin::~IInputPlugin() = default;

void IInputPlugin::Update(const float&) {}

void IInputPlugin::SelectBank(int bank)
{
    if (bank >= 0 && bank < kBankCount)
        m_bank.store(bank);
}

} // namespace Engine
