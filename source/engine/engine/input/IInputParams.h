#pragma once

#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// The settings block of one input plug-in, kept in the input settings (InputBaseParams) under a
// child node of its own name.
class IInputParams : public NamedObject {
public:
    explicit IInputParams(const std::wstring& name);
    ~IInputParams() override;
};

} // namespace Engine
