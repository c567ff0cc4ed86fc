#include "engine/engine/text/Language.h"

namespace Engine {

Language::Language(const std::wstring& name)
    : NamedObject(name)
{
}

} // namespace Engine
