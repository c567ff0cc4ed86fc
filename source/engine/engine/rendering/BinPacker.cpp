/*
 * Hands out rectangles from a fixed area by splitting a tree of free rectangles. Insert shrinks
 * the first leaf that is large enough to the region and hangs the leftover space on it as two new
 * leaves, which later calls search. A clone starts from the same root, so inserts through either
 * packer change one tree.
 */
#include "engine/engine/rendering/BinPacker.h"

#include <utility>
#include <vector>

namespace Engine {

template <class Coord>
BinPacker<Coord>::BinPacker(Coord left, Coord top, Coord right, Coord bottom, Object& owner)
    : IComponent(owner)
    , m_root(std::make_shared<Node>())
{
    m_root->left = left;
    m_root->top = top;
    m_root->right = right;
    m_root->bottom = bottom;
}

template <class Coord>
BinPacker<Coord>::BinPacker(std::shared_ptr<Node> root, Object& owner)
    : IComponent(owner)
    , m_root(std::move(root))
{
}

template <class Coord>
std::shared_ptr<typename BinPacker<Coord>::Node> BinPacker<Coord>::Insert(Coord width, Coord height)
{
    // A walk with a stack of its own: the tree gets one level deeper with every region, and
    // a recursion would let a long-lived packer run out of stack.
    std::vector<const std::shared_ptr<Node>*> pending{&m_root};
    while (!pending.empty()) {
        const std::shared_ptr<Node>& node = *pending.back();
        pending.pop_back();
        if (node->child0 || node->child1) {
            // Pushed first so that it is popped last: the whole subtree of child0 is searched
            // before child1.
            if (node->child1)
                pending.push_back(&node->child1);
            if (node->child0)
                pending.push_back(&node->child0);
            continue;
        }
        const Coord freeWidth = node->right - node->left;
        const Coord freeHeight = node->bottom - node->top;
        // This test must precede the subtractions below, which would wrap round with unsigned
        // coordinates.
        if (width > freeWidth || height > freeHeight)
            continue;

        auto below = std::make_shared<Node>();
        auto beside = std::make_shared<Node>();
        // A 30x20 region in a 100x50 leaf leaves 70 across and 30 down, so beside becomes 70x50
        // and below 30x30.
        if (freeWidth - width >= freeHeight - height) {
            // The leftover is wider than high: the full-height strip goes right of the region.
            *beside = Node{nullptr, nullptr, node->left + width, node->top, node->right, node->bottom};
            *below = Node{nullptr, nullptr, node->left, node->top + height, node->left + width, node->bottom};
            node->child1 = std::move(beside);
            node->child0 = std::move(below);
        } else {
            *below = Node{nullptr, nullptr, node->left, node->top + height, node->right, node->bottom};
            *beside = Node{nullptr, nullptr, node->left + width, node->top, node->right, node->top + height};
            node->child1 = std::move(below);
            node->child0 = std::move(beside);
        }
        // Shrunk last, because both strips are cut from the old right and bottom.
        node->right = node->left + width;
        node->bottom = node->top + height;
        return node;
    }
    return nullptr;
}

template <class Coord>
std::unique_ptr<IComponent> BinPacker<Coord>::Clone(Object& newOwner) const
{
    // A plain new, since std::make_unique cannot reach the private constructor.
    return std::unique_ptr<IComponent>(new BinPacker(m_root, newOwner));
}

template struct BinPackerNode<std::uint32_t>;
template class BinPacker<std::uint32_t>;

} // namespace Engine
