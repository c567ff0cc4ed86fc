#pragma once

#include <cstdint>
#include <memory>

namespace Engine {

// Orders shared engine objects by ascending object id, compared unsigned. Ids grow in creation
// order, so this is the order in which a content file made them (categories, profiles).
struct ObjectIdLess {
    template <class T>
    bool operator()(const std::shared_ptr<T>& left, const std::shared_ptr<T>& right) const
    {
        return static_cast<std::uint32_t>(left->GetID()) < static_cast<std::uint32_t>(right->GetID());
    }
};

} // namespace Engine
