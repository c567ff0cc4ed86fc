/*
 * Finds the free rectangles of an area around a set of holes, and the largest of them. AddHole
 * clips each hole to the area and keeps the stored holes from overlapping, which the sweep depends
 * on. FreeRects turns the holes into a frame for one of four directions, sweeps downwards there,
 * turns the results back and can then join neighbours into larger rectangles. FindLargest does
 * this for all four directions and compares the winners.
 */
#include "mahjongg/tutorials/FreeAreaSearch.h"

#include <algorithm>
#include <cmath>

namespace Tutorial {

namespace {

using Rect = FreeAreaSearch::Rect;

// A combination pass over n rectangles tries n² pairs and each success adds at most four
// leftovers; a hostile layout of many holes must not make that run away.
constexpr int kMaxCombinations = 4096;

bool IsFinite(const Rect& rect)
{
    return std::isfinite(rect.L) && std::isfinite(rect.R) && std::isfinite(rect.T) && std::isfinite(rect.B);
}

bool IsUsableArea(const Rect& area)
{
    return IsFinite(area) && area.R > area.L && area.B > area.T;
}

// Interiors meet; touching is no overlap.
bool Overlap(const Rect& a, const Rect& b)
{
    return std::min(a.L, a.R) < std::max(b.L, b.R) && std::min(b.L, b.R) < std::max(a.L, a.R) &&
           std::min(a.T, a.B) < std::max(b.T, b.B) && std::min(b.T, b.B) < std::max(a.T, a.B);
}

float Area(const Rect& rect)
{
    return (rect.R - rect.L) * (rect.B - rect.T);
}

// The parts of a that b does not cover: top band, bottom band, left piece, right piece.
std::vector<Rect> Pieces(const Rect& a, const Rect& b)
{
    // Top and bottom bands take the full width of a, the side pieces just the height of the
    // overlap, so no two pieces overlap. With edges given as left, top, right, bottom, cutting
    // (4,4,6,6) out of (0,0,10,10) leaves (0,0,10,4), (0,6,10,10), (0,4,4,6) and (6,4,10,6).
    std::vector<Rect> pieces;
    Rect overlap;
    if (!Rect::Intersection(a, b, overlap))
        return pieces;
    if (overlap.T > a.T)
        pieces.emplace_back(a.L, a.T, a.R, overlap.T);
    if (a.B > overlap.B)
        pieces.emplace_back(a.L, overlap.B, a.R, a.B);
    if (overlap.L > a.L)
        pieces.emplace_back(a.L, overlap.T, overlap.L, overlap.B);
    if (a.R > overlap.R)
        pieces.emplace_back(overlap.R, overlap.T, a.R, overlap.B);
    return pieces;
}

// Into the frame in which a downward sweep serves the orientation, and back. Turning is done by
// transposing and negating, which floats do exactly: a rectangle comes back to the very edges it
// had, so no free rectangle strays past the area or into a hole by a rounding.
Rect Transpose(const Rect& rect)
{
    return Rect(rect.T, rect.L, rect.B, rect.R);
}

Rect Negate(const Rect& rect)
{
    // Opposite edges swap places as they change sign, which keeps left below right: (1,2,5,4)
    // becomes (-5,-4,-1,-2).
    return Rect(-rect.R, -rect.B, -rect.L, -rect.T);
}

Rect ToFrame(const Rect& rect, int orientation)
{
    // Seen in the area's own frame, 0 sweeps downwards, 1 from left to right, 2 upwards and 3 from
    // right to left. Any other value acts as 0.
    switch (orientation) {
    case 1:
        return Transpose(rect);
    case 2:
        return Negate(rect);
    case 3:
        return Negate(Transpose(rect));
    default:
        return rect;
    }
}

Rect FromFrame(const Rect& rect, int orientation)
{
    switch (orientation) {
    case 3:
        return Transpose(Negate(rect));
    default:
        // Transposing and negating are their own inverses.
        return ToFrame(rect, orientation);
    }
}

// A horizontal edge that the sweep line meets. An opening edge is the top of a hole and ends the
// free space above it; the other kind is a hole's bottom, where free space begins again.
struct EdgeEvent {
    float left;
    float right;
    float y;
    bool opening;
};

// A span of free width that the sweep is still extending downwards, starting at top.
struct OpenInterval {
    float left;
    float right;
    float top;
};

std::vector<EdgeEvent> SortedEvents(const std::vector<Rect>& holes, const Rect& area)
{
    std::vector<EdgeEvent> events;
    events.reserve(holes.size() * 2 + 1);
    for (const Rect& hole : holes) {
        events.push_back({hole.L, hole.R, hole.T, true});
        events.push_back({hole.L, hole.R, hole.B, false});
    }
    // The area's bottom acts as the top of a hole as wide as the area, so the sweep closes
    // whatever is still open there.
    events.push_back({area.L, area.R, area.B, true});
    std::stable_sort(events.begin(), events.end(), [](const EdgeEvent& a, const EdgeEvent& b) {
        if (a.y != b.y)
            return a.y < b.y;
        // At equal height, bottoms come before tops. Otherwise a top would find no free span to
        // cut yet, and the bottom after it would open free space on top of the new hole.
        if (a.opening != b.opening)
            return !a.opening;
        // Orders edges of one kind from left to right. This is a consistent order because holes do
        // not overlap, so such edges at one height do not either.
        return b.left >= a.right;
    });
    // Edges that continue each other act as one; a hole's bottom that is another's top cancels.
    std::size_t i = 1;
    while (i < events.size()) {
        EdgeEvent& previous = events[i - 1];
        const EdgeEvent& current = events[i];
        if (previous.y == current.y && previous.opening == current.opening &&
            (previous.right == current.left || current.right == previous.left)) {
            previous.left = std::min(previous.left, current.left);
            previous.right = std::max(previous.right, current.right);
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (previous.y == current.y && previous.opening != current.opening && previous.left == current.left &&
                   previous.right == current.right) {
            // No free space lies between the two edges, so both go. The scan restarts because the
            // edges around the gap are now neighbours and may merge or cancel in turn.
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i - 1), events.begin() + static_cast<std::ptrdiff_t>(i + 1));
            i = 1;
        } else {
            ++i;
        }
    }
    return events;
}

void Emit(std::vector<Rect>& out, const OpenInterval& interval, float bottom)
{
    // Drops empty results, such as the strip above a hole that touches the area's top.
    if (interval.right - interval.left > 0.0f && bottom - interval.top > 0.0f)
        out.emplace_back(interval.left, interval.top, interval.right, bottom);
}

// Example with the area (0,0,10,10) and the hole (4,3,6,5): the top at 3 emits (0,0,10,3) and
// leaves the spans 0..4 and 6..10. The bottom at 5 emits (0,3,4,5) and continues that span as
// 0..6. The area's bottom then emits (6,3,10,10) and (0,5,6,10), together 96, the area less the
// hole.
std::vector<Rect> Sweep(const std::vector<Rect>& holes, const Rect& area)
{
    std::vector<Rect> out;
    std::vector<OpenInterval> open{{area.L, area.R, area.T}};
    for (const EdgeEvent& event : SortedEvents(holes, area)) {
        // New spans are collected apart and added after the loop, so the event that made them does
        // not process them again.
        std::vector<OpenInterval> made;
        if (event.opening) {
            for (auto it = open.begin(); it != open.end();) {
                const OpenInterval interval = *it;
                if (!(interval.left < event.right && interval.right > event.left)) {
                    ++it;
                    continue;
                }
                Emit(out, interval, event.y);
                it = open.erase(it);
                // What sticks out beyond the edge on either side goes on as a new span from this
                // height; a span wholly under the edge simply ends.
                if (interval.left >= event.left && interval.right > event.right) {
                    made.push_back({std::max(interval.left, event.right), interval.right, event.y});
                } else if (interval.right <= event.right && interval.left < event.left) {
                    made.push_back({interval.left, std::min(event.left, interval.right), event.y});
                } else if (interval.left < event.left && interval.right > event.right) {
                    made.push_back({interval.left, event.left, event.y});
                    made.push_back({event.right, interval.right, event.y});
                }
            }
        } else {
            bool joined = false;
            for (auto it = open.begin(); it != open.end();) {
                const OpenInterval interval = *it;
                // Freed width joins just the span on its left. A span on its right stays separate,
                // and the combining pass may join the two later.
                if (interval.right != event.left) {
                    ++it;
                    continue;
                }
                Emit(out, interval, event.y);
                it = open.erase(it);
                made.push_back({interval.left, event.right, event.y});
                joined = true;
            }
            if (!joined)
                made.push_back({event.left, event.right, event.y});
        }
        open.insert(open.end(), made.begin(), made.end());
    }
    return out;
}

// A and B joined into one larger rectangle, with what is left of the one it grew over.
bool Combine(const Rect& a, const Rect& b, Rect& combined, std::vector<Rect>& leftovers)
{
    // Only rectangles that share an edge line can join; most pairs fail here, cheaply.
    if (a.B != b.T && b.B != a.T && a.R != b.L && b.R != a.L)
        return false;
    if (Overlap(a, b))
        return false;
    const Rect& up = a.T < b.T ? a : b;
    const Rect& down = &up == &a ? b : a;
    if (up.B == down.T) {
        if (up.L <= down.L && up.R >= down.R) {
            const Rect candidate(down.L, up.T, down.R, down.B);
            // The narrower rectangle grows through the wider one, and this is accepted when the
            // result beats both. (0,0,10,2) above (2,2,8,10) gives (2,0,8,10) with area 60 against
            // 20 and 48, leaving (0,0,2,2) and (8,0,10,2).
            if (Area(candidate) > Area(up) && Area(candidate) > Area(down)) {
                combined = candidate;
                leftovers = Pieces(up, candidate);
                return true;
            }
        } else if (up.L >= down.L && up.R <= down.R) {
            const Rect candidate(up.L, up.T, up.R, down.B);
            if (Area(candidate) > Area(up) && Area(candidate) > Area(down)) {
                combined = candidate;
                leftovers = Pieces(down, candidate);
                return true;
            }
        }
    }
    // The same joining for rectangles side by side, where the lower one in height grows through
    // the taller.
    const Rect& p = a.L < b.L ? a : b;
    const Rect& q = &p == &a ? b : a;
    if (p.R != q.L)
        return false;
    if (p.T <= q.T && p.B >= q.B) {
        const Rect candidate(p.L, q.T, q.R, q.B);
        if (Area(candidate) > Area(p) && Area(candidate) > Area(q)) {
            combined = candidate;
            leftovers = Pieces(p, candidate);
            return true;
        }
    } else if (q.T <= p.T && q.B >= p.B) {
        const Rect candidate(p.L, p.T, q.R, p.B);
        if (Area(candidate) > Area(p) && Area(candidate) > Area(q)) {
            combined = candidate;
            leftovers = Pieces(q, candidate);
            return true;
        }
    }
    return false;
}

void SortLargestFirst(std::vector<Rect>& rects)
{
    std::stable_sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return Area(a) > Area(b); });
}

bool CombineOnce(std::vector<Rect>& rects)
{
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            Rect combined;
            std::vector<Rect> leftovers;
            if (!Combine(rects[i], rects[j], combined, leftovers))
                continue;
            // The later index goes first, since erasing i would shift the element at j.
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            rects.insert(rects.begin(), combined);
            rects.insert(rects.end(), leftovers.begin(), leftovers.end());
            // Ends after one join because the list and its indices have changed; the caller sorts
            // again and starts over.
            return true;
        }
    }
    return false;
}

} // namespace

FreeAreaSearch::FreeAreaSearch(const Rect& area)
    : m_area(area)
{
}

bool FreeAreaSearch::AddHole(const Rect& rectangle, bool split)
{
    if (!IsFinite(rectangle) || !IsUsableArea(m_area))
        return false;
    return AddHoleAt(rectangle, split, 0);
}

// Returns false when nothing of the rectangle lies inside the area, when it hits a stored hole
// without split, or when the list is full. With split the result is true even if no piece could be
// stored.
bool FreeAreaSearch::AddHoleAt(const Rect& rectangle, bool split, int depth)
{
    Rect clipped;
    if (!Rect::Intersection(rectangle, m_area, clipped) || clipped.GetWidth() <= 0.0f || clipped.GetHeight() <= 0.0f)
        return false;
    const auto hit = std::find_if(m_holes.begin(), m_holes.end(), [&](const Rect& hole) { return Overlap(clipped, hole); });
    if (hit == m_holes.end()) {
        if (m_holes.size() >= kMaxHoles)
            return false;
        m_holes.push_back(clipped);
        return true;
    }
    if (!split)
        return false;
    // Each level cuts away one stored hole, so the depth never exceeds their number.
    if (depth > static_cast<int>(kMaxHoles))
        return true;
    // Pieces returns a list of its own before the recursion adds to m_holes, which may move the
    // elements and invalidate hit. With (0,0,4,4) stored, adding (2,2,6,6) stores (2,4,6,6) and
    // (4,2,6,4).
    for (const Rect& piece : Pieces(rectangle, *hit))
        AddHoleAt(piece, true, depth + 1);
    return true;
}

std::vector<FreeAreaSearch::Rect> FreeAreaSearch::FreeRects(int orientation, bool combine) const
{
    if (!IsUsableArea(m_area))
        return {};
    const Rect area = ToFrame(m_area, orientation);
    std::vector<Rect> holes;
    holes.reserve(m_holes.size());
    for (const Rect& hole : m_holes)
        holes.push_back(ToFrame(hole, orientation));
    std::vector<Rect> rects = Sweep(holes, area);
    for (Rect& rect : rects)
        rect = FromFrame(rect, orientation);
    if (!combine)
        return rects;
    SortLargestFirst(rects);
    // Sorting after each join lets the largest rectangles be tried first, and leaves the largest
    // at the front, where FindLargest takes it.
    for (int round = 0; round < kMaxCombinations && CombineOnce(rects); ++round)
        SortLargestFirst(rects);
    return rects;
}

FreeAreaSearch::Rect FreeAreaSearch::FindLargest() const
{
    std::vector<Rect> candidates;
    // The strips a sweep produces depend on its direction, and joining takes the first pair that
    // fits, so each direction may end with a different largest rectangle.
    for (int orientation = 0; orientation < 4; ++orientation) {
        const std::vector<Rect> rects = FreeRects(orientation, true);
        if (!rects.empty())
            candidates.push_back(rects.front());
    }
    // An unusable or fully covered area yields no candidates, and the answer is then the whole
    // area rather than an empty rectangle.
    if (candidates.empty())
        return m_area;
    // The sort is stable, so among equal areas the lowest orientation wins.
    SortLargestFirst(candidates);
    return candidates.front();
}

} // namespace Tutorial
