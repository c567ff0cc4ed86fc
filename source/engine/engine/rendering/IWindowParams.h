#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// The settings block of a window back-end, kept in the display parameters under a child node of
// its own name. Loads and saves the "NAME" key; a back-end adds its own keys.
class IWindowParams : public NamedObject {
public:
    explicit IWindowParams(const std::wstring& name);
    ~IWindowParams() override;
};

} // namespace Engine
