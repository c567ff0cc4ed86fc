#pragma once

#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine::Internal {

// The input manager's registry of one kind of plug-in, walked without copying it.
template <class T>
class PluginRegistry : public BaseManagerSharedPtr<T> {
public:
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        std::wstring lastName;
        for (auto item = this->GetItemAfter(nullptr); item; item = this->GetItemAfter(&lastName)) {
            lastName = item->GetName();
            visit(*item);
        }
    }
};

} // namespace Engine::Internal
