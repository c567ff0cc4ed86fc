#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

class Name;
namespace XML {
class Node;
}

// Base of the engine's objects: a process-wide running id and at most one component per type.
// Ids come from one counter that starts at 0; every construction, copies included, takes the
// next one, and assignment never changes an id. The component map has no lock: components are
// added and looked up by the code that owns the object.
class Object {
public:
    Object();
    explicit Object(const std::wstring& name);
    // Named by the node's attribute "NAME" when it has one, else unnamed.
    explicit Object(const XML::Node& node);
    // A copy gets a new id and a clone of every component.
    Object(const Object& other);
    // A new id; the components move over and name this object as their owner.
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    virtual ~Object();

    virtual std::unique_ptr<Object> Clone() const;
    // Appends the attribute "NAME" when the object is named; derived classes add their own keys.
    virtual void Save(XML::Node& node) const;
    // Takes the node's attribute "NAME" as the name; false without one, or when a listener
    // refused the name.
    virtual bool Load(const XML::Node& node);

    // Throws Engine::error `Component "<type>" not found!` when there is none. Null when the
    // entry under T's key is not a T, as a clone that does not override Clone leaves behind.
    template <class T>
    T* GetComponent();
    template <class T>
    const T* GetComponent() const;
    template <class T>
    bool HasComponent() const;
    // Takes the component, made for this object, and returns it. A second component of one type
    // throws Engine::error `Component "<type>" already exists!`; the first one stays and the
    // offered one is destroyed.
    template <class T>
    T* AddComponent(std::unique_ptr<T> component);

    Name* GetNameComponent();
    const Name* GetNameComponent() const;
    const std::wstring& GetName() const;
    // False when a listener of the rename signal refused the name.
    bool SetName(const std::wstring& name);
    // Names an unnamed object after its id in decimal.
    void EnsureName();

    std::int32_t GetID() const { return m_id; }

private:
    using ComponentMap = std::map<std::type_index, std::shared_ptr<IComponent>>;

    [[noreturn]] static void ThrowComponentError(const std::wstring& typeName, const wchar_t* problem);
    static const wchar_t* const kNotFound;
    static const wchar_t* const kAlreadyExists;

    ComponentMap CloneComponentsFor(Object& newOwner) const;
    void Adopt(ComponentMap& components);
    // Releases the components one by one in key order, the order in which they were cloned.
    static void Release(ComponentMap& components);

    std::int32_t m_id;
    ComponentMap m_components;
};

template <class T>
T* Object::GetComponent()
{
    const auto found = m_components.find(std::type_index(typeid(T)));
    if (found == m_components.end())
        ThrowComponentError(ReadableTypeName<T>::Get(), kNotFound);
    return dynamic_cast<T*>(found->second.get());
}

template <class T>
const T* Object::GetComponent() const
{
    return const_cast<Object*>(this)->GetComponent<T>();
}

template <class T>
bool Object::HasComponent() const
{
    return m_components.contains(std::type_index(typeid(T)));
}

template <class T>
T* Object::AddComponent(std::unique_ptr<T> component)
{
    T* stored = component.get();
    std::shared_ptr<IComponent> shared(std::move(component));
    if (!m_components.try_emplace(std::type_index(typeid(T)), std::move(shared)).second)
        ThrowComponentError(ReadableTypeName<T>::Get(), kAlreadyExists);
    return stored;
}

} // namespace Engine
