#pragma once

#include <memory>

namespace Engine::XML {
class Node;
}

namespace Misc {

class BaseCategoryItem;
class Category;

// Makes a category tree from a content file's node, and the item of every category in it. A
// game supplies one that makes items of its own class; a category uses it only while it is
// being built and keeps no reference to it.
class CategoryLoader {
public:
    virtual ~CategoryLoader() = default;

    // The root category, or empty when the node holds none.
    virtual std::shared_ptr<Category> Load(const Engine::XML::Node& node) = 0;
    // The item of the category being built from the node.
    virtual std::shared_ptr<BaseCategoryItem> CreateItem(const Engine::XML::Node& node, Category& category) = 0;
};

} // namespace Misc
