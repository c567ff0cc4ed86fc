#pragma once

#include <memory>

namespace Engine {

class Object;

// Base of everything that hangs on an Engine::Object, at most one component per type.
class IComponent {
public:
    explicit IComponent(Object& owner) : m_owner(&owner) {}
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;
    virtual ~IComponent() = default;

    // A new component of the same type for another object, as copying an object needs.
    virtual std::unique_ptr<IComponent> Clone(Object& newOwner) const = 0;

    // Not to be used once the owner is gone.
    Object& GetOwner() const { return *m_owner; }

private:
    friend class Object; // moving an object hands its components to the new owner

    Object* m_owner;
};

} // namespace Engine
