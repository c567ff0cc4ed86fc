#pragma once
// Finding the stones of a board in a screenshot of the game: their light faces on the table's
// green.

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

#include "ProgramRun.h"

namespace BoardFaces {

// The faces are light; the table, the stones' bodies, backs and shadows, the frames and the
// places are not.
inline bool IsFace(const ProgramRun::Pixel& p) { return std::min({p.r, p.g, p.b}) > 170; }

struct Face {
    int x = 0;
    int y = 0;
};

// The faces of one row of stones between the rows top and bottom (by default the screen's
// bottom): each run of columns with face pixels, separated by columns without, gives one face;
// its centre is the middle of the run and of the face rows.
inline std::vector<Face> FindFaces(const ProgramRun::Screenshot& shot, int top,
                                   int bottom = std::numeric_limits<int>::max())
{
    std::vector<int> columns(static_cast<std::size_t>(shot.width), 0);
    int first = bottom;
    int last = top;
    for (int y = top; y < bottom && y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (IsFace(shot.At(x, y))) {
                ++columns[static_cast<std::size_t>(x)];
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    std::vector<Face> faces;
    for (int x = 0; x < shot.width;) {
        if (columns[static_cast<std::size_t>(x)] == 0) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < shot.width && columns[static_cast<std::size_t>(x)] > 0)
            ++x;
        faces.push_back({(start + x - 1) / 2, (first + last) / 2});
    }
    return faces;
}

// The faces of a row of stones on the bundled in-game screen: below the in-game display's top
// row and the statistics overlay, above its buttons (light rims and texts would count as faces).
inline std::vector<Face> FindInGameFaces(const ProgramRun::Screenshot& shot) { return FindFaces(shot, 120, 700); }

// How far each of the bundled evaluation screen's three stars, in a window of 1024 x 768, stands
// out of the panel they lie on: the channels' differences between a star's middle and a spot of
// the panel between the stars and their texts, summed. A lit star's is high, a dark one's low.
inline std::vector<int> StarContrasts(const ProgramRun::Screenshot& screen)
{
    constexpr int kStarX = 240;
    constexpr int kStarY[] = {250, 343, 436};
    const ProgramRun::Pixel panel = screen.At(290, 300);
    std::vector<int> contrasts;
    for (const int y : kStarY) {
        const ProgramRun::Pixel star = screen.At(kStarX, y);
        contrasts.push_back(std::abs(star.r - panel.r) + std::abs(star.g - panel.g) + std::abs(star.b - panel.b));
    }
    return contrasts;
}

// The tiles at the faces clicked in the order, the pointer moved onto each first, each followed
// by the time a removed pair's animation takes.
inline void ClickTiles(ProgramRun::StepScript& script, const std::vector<Face>& faces,
                       std::initializer_list<std::size_t> order)
{
    for (const std::size_t i : order) {
        script.Move(faces[i].x, faces[i].y);
        script.Click(faces[i].x, faces[i].y);
        script.Pause(300);
    }
}

// The table's green, darker towards the bottom; a place's faint shadow keeps it green.
inline bool IsTable(const ProgramRun::Pixel& p) { return p.g > p.r + 20 && p.g > p.b + 10 && p.g < 120; }

// The mean of the pixels' measure over a square about the point.
template <class Measure>
double MeanAround(const ProgramRun::Screenshot& shot, const Face& at, Measure measure)
{
    constexpr int kHalf = 12;
    double sum = 0.0;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        for (int dx = -kHalf; dx <= kHalf; ++dx)
            sum += measure(shot.At(at.x + dx, at.y + dy));
    }
    return sum / ((2 * kHalf + 1) * (2 * kHalf + 1));
}

// The share of table pixels about the point: near 0 where a stone lies, near 1 where none does.
inline double TableShare(const ProgramRun::Screenshot& shot, const Face& at)
{
    return MeanAround(shot, at, [](const ProgramRun::Pixel& p) { return IsTable(p) ? 1.0 : 0.0; });
}

} // namespace BoardFaces
