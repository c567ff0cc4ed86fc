#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

// Hangs a shared T on an object. A clone shares the same T: nothing is copied.
template <class T>
class TagComponentShared : public IComponent {
public:
    TagComponentShared(Object& owner, std::shared_ptr<T> tag)
        : IComponent(owner)
        , m_tag(std::move(tag))
    {
    }

    std::unique_ptr<IComponent> Clone(Object& newOwner) const override
    {
        return std::make_unique<TagComponentShared>(newOwner, m_tag);
    }

    const std::shared_ptr<T>& GetTag() const { return m_tag; }
    // Callers that find the component present replace its tag instead of adding a second one.
    void SetTag(std::shared_ptr<T> tag) { m_tag = std::move(tag); }

private:
    std::shared_ptr<T> m_tag;
};

template <class T>
struct ReadableTypeName<TagComponentShared<T>> {
    static std::wstring Get()
    {
        return ComposeReadableTemplateName(L"class Engine::TagComponentShared", ReadableTypeName<T>::Get());
    }
};

} // namespace Engine
