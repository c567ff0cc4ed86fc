#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

// Lets an object held by a shared pointer hand out further shared pointers to itself. It keeps
// the pointer only when it points at the owner, and a clone is always empty: a copy never points
// back at the object it was copied from.
template <class T>
class SharedThisPtrComponent : public IComponent {
public:
    SharedThisPtrComponent(const std::shared_ptr<T>& self, Object& owner)
        : IComponent(owner)
    {
        if (PointsAtOwner(self.get(), owner))
            m_self = self;
    }

    std::unique_ptr<IComponent> Clone(Object& newOwner) const override
    {
        return std::make_unique<SharedThisPtrComponent>(nullptr, newOwner);
    }

    // Empty when the pointer was never kept or its object is gone.
    std::shared_ptr<T> Lock() const { return m_self.lock(); }

private:
    static bool PointsAtOwner(const T* self, const Object& owner)
    {
        if (self == nullptr)
            return false;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<const Object*>(self) == &owner;
        else
            return dynamic_cast<const void*>(self) == dynamic_cast<const void*>(&owner);
    }

    std::weak_ptr<T> m_self;
};

template <class T>
struct ReadableTypeName<SharedThisPtrComponent<T>> {
    static std::wstring Get()
    {
        return ComposeReadableTemplateName(L"class Engine::SharedThisPtrComponent", ReadableTypeName<T>::Get());
    }
};

} // namespace Engine
