#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// One language of the texts, held by the language manager under its name ("DE", "EN" ...).
class Language : public NamedObject {
public:
    Language() = default;
    explicit Language(const std::wstring& name);
};

} // namespace Engine
