#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/IComponent.h"
#include "engine/engine/foundation/ReadableTypeName.h"

namespace Engine {

// One rectangle of a packing tree, right and bottom exclusive. A node without children is a
// free leaf; a node that took a region has shrunk to it and holds the two leftover strips.
template <class Coord>
struct BinPackerNode {
    std::shared_ptr<BinPackerNode> child0;
    std::shared_ptr<BinPackerNode> child1;
    Coord left = 0;
    Coord top = 0;
    Coord right = 0;
    Coord bottom = 0;
};

// Packs rectangles into the area of the texture it hangs on: first fit down the tree, child0
// before child1. The tree only grows; a freed region comes back only with a new packer. Copies
// of the texture share the tree, so a region taken through one is taken for all.
template <class Coord>
class BinPacker : public IComponent {
public:
    using Node = BinPackerNode<Coord>;

    BinPacker(Coord left, Coord top, Coord right, Coord bottom, Object& owner);

    // The node that now holds a region of that size at its left-top corner, or empty when no
    // free leaf is large enough. A region that fills its leaf exactly still splits it, into
    // two empty leaves.
    std::shared_ptr<Node> Insert(Coord width, Coord height);

    // A packer for the new owner on the same tree (the pointer is shared, not the nodes).
    std::unique_ptr<IComponent> Clone(Object& newOwner) const override;

    const std::shared_ptr<Node>& GetRoot() const { return m_root; }

private:
    BinPacker(std::shared_ptr<Node> root, Object& owner);

    std::shared_ptr<Node> m_root;
};

extern template struct BinPackerNode<std::uint32_t>;
extern template class BinPacker<std::uint32_t>;

template <>
struct ReadableTypeName<BinPacker<std::uint32_t>> {
    static std::wstring Get() { return L"class Engine::BinPacker<unsigned long>"; }
};

} // namespace Engine
