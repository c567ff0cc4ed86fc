#pragma once

#include <cstddef>
#include <vector>

#include "engine/engine/foundation/RECTANGLE.h"

namespace Tutorial {

// The free part of an area around rectangular holes, split into rectangles by a sweep over the
// holes' edges. A tutorial page puts its window into the largest free rectangle and darkens the
// free rectangles around the windows its arrows point at.
//
// Holes never overlap one another and lie inside the area. Rectangles are in screen pixels,
// y downwards. Nothing is cached between calls: holes are few (one per arrow).
class FreeAreaSearch {
public:
    using Rect = Engine::RECTANGLE<float>;

    // More holes than any page has arrows; further holes are refused, which bounds the work a
    // file's page can ask of a frame.
    static constexpr std::size_t kMaxHoles = 256;

    explicit FreeAreaSearch(const Rect& area);

    // Clips the rectangle to the area. Without split it is refused when it overlaps a hole;
    // with split only the pieces no hole covers are kept. False when nothing of it lies inside
    // the area, or a coordinate is not a number (which the sweep's ordering cannot take).
    bool AddHole(const Rect& rectangle, bool split);
    // The free part as rectangles, swept from the top (0), the left (1), the bottom (2) or the
    // right (3). Uncombined they cover the free part without overlapping, in the order the
    // sweep emits them; combined, neighbours are joined where that gives a larger rectangle,
    // largest first. An area that is not finite or inverted is empty.
    std::vector<Rect> FreeRects(int orientation, bool combine) const;
    // The largest combined rectangle of the four sweeps, the earlier sweep on a tie; the whole
    // area when nothing is free.
    Rect FindLargest() const;

    const std::vector<Rect>& GetHoles() const { return m_holes; }
    const Rect& GetArea() const { return m_area; }

private:
    bool AddHoleAt(const Rect& rectangle, bool split, int depth);

    std::vector<Rect> m_holes;
    Rect m_area;
};

} // namespace Tutorial
