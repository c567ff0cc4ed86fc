// The free-area search of the tutorial pages: floats from the input (4 bytes each, as they lie)
// make an area and then holes, added alternately with and without splitting; every sweep is run
// with and without combining, then the largest rectangle is found. Uncombined rectangles must
// lie in the area clear of every hole.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "mahjongg/tutorials/FreeAreaSearch.h"

namespace {

using Rect = Tutorial::FreeAreaSearch::Rect;

bool Meet(const Rect& a, const Rect& b)
{
    return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

void Run(Fuzz::Bytes input)
{
    std::vector<float> values(input.size() / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), input.data(), values.size() * sizeof(float));
    if (values.size() < 4)
        return;
    const Rect area(values[0], values[1], values[2], values[3]);
    Tutorial::FreeAreaSearch search(area);
    for (std::size_t i = 4; i + 4 <= values.size(); i += 4)
        search.AddHole(Rect(values[i], values[i + 1], values[i + 2], values[i + 3]), (i / 4) % 2 == 0);

    for (const Rect& hole : search.GetHoles())
        Fuzz::Check(std::isfinite(hole.L) && std::isfinite(hole.R) && std::isfinite(hole.T) && std::isfinite(hole.B),
                    "holes are numbers");
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (const Rect& rect : search.FreeRects(orientation, false)) {
            Fuzz::Check(rect.L >= area.L && rect.R <= area.R && rect.T >= area.T && rect.B <= area.B,
                        "a free rectangle lies in the area");
            for (const Rect& hole : search.GetHoles())
                Fuzz::Check(!Meet(rect, hole), "a free rectangle is clear of the holes");
        }
        search.FreeRects(orientation, true);
    }
    search.FindLargest();
}

const Fuzz::Registration kTarget{"free_area", Run};

} // namespace
