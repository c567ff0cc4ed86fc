// Draws the game's background pictures and their thumbnails: "FELT" (the board table's green
// felt), "WOOD" (a sine grain) and "GRADIENT". Each is 1024 x 768 with a 160 x 120 thumbnail,
// the same bytes on every run: the only randomness is a hash of the pixel's place.
//
// Usage: verdalune-bggen <folder>. The build runs it into content/Backgrounds whenever the tool
// changes; every file is written beside and renamed over the old one, so a reader never sees
// half a file.

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A value in [0, 1) from the place alone.
float Hash(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// The felt of the table the board lies on: its green from light at the top to dark at the bottom
// (the colours of the board screen's table), fine fibres and corners a little darker.
Rgb Felt(int x, int y)
{
    const Rgb top{34, 92, 60};
    const Rgb bottom{14, 46, 30};
    Rgb c = Mix(top, bottom, static_cast<float>(y) / (kHeight - 1));
    const float fibre = (Hash(x, y, 1) + Hash(x / 2, y, 2) - 1.0f) * 3.0f;
    const float dx = (static_cast<float>(x) / kWidth - 0.5f) * 2.0f;
    const float dy = (static_cast<float>(y) / kHeight - 0.5f) * 2.0f;
    const float shade = 1.0f - 0.12f * std::clamp((dx * dx + dy * dy) * 0.5f, 0.0f, 1.0f);
    return {(c.r + fibre) * shade, (c.g + fibre) * shade, (c.b + fibre) * shade};
}

// Boards of wood: a grain of sines bent along the boards, a seam every 192 pixels.
Rgb Wood(int x, int y)
{
    const Rgb light{176, 120, 70};
    const Rgb dark{112, 66, 34};
    const int board = y / 192;
    const float fy = static_cast<float>(y % 192);
    const float bend = 9.0f * std::sin(static_cast<float>(x) * 0.006f + static_cast<float>(board) * 1.7f) +
                       4.0f * std::sin(static_cast<float>(x) * 0.021f + static_cast<float>(board));
    const float grain = 0.5f + 0.5f * std::sin((fy + bend) * 2.0f * kPi / 23.0f);
    const float fine = 0.5f + 0.5f * std::sin((fy + bend * 1.3f) * 2.0f * kPi / 5.0f);
    float t = 0.65f * grain + 0.2f * fine + 0.15f * Hash(x / 3, y, 3);
    if (fy < 2.0f || fy > 189.0f)
        t = 1.2f;
    const Rgb c = Mix(light, dark, std::clamp(t, 0.0f, 1.0f));
    const float seam = fy < 2.0f || fy > 189.0f ? 0.6f : 1.0f;
    return {c.r * seam, c.g * seam, c.b * seam};
}

// Evening blue to violet, corner to corner.
Rgb Gradient(int x, int y)
{
    const Rgb from{24, 38, 92};
    const Rgb to{96, 40, 112};
    const float t = (static_cast<float>(x) / kWidth + static_cast<float>(y) / kHeight) * 0.5f;
    return Mix(from, to, t);
}

class Writer {
public:
    explicit Writer(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    // The picture and its thumbnail (a box filter over the picture), as PNG without compression:
    // the game decodes them about twice as fast so.
    bool Write(const std::string& name, const std::function<Rgb(int, int)>& paint)
    {
        FIBITMAP* bitmap = FreeImage_Allocate(kWidth, kHeight, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
        if (bitmap == nullptr)
            return Fail(name, "no bitmap");
        for (int y = 0; y < kHeight; ++y) {
            // FreeImage keeps the bottom row first.
            BYTE* row = FreeImage_GetScanLine(bitmap, kHeight - 1 - y);
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = paint(x, y);
                const auto byte = [](float value) { return static_cast<BYTE>(std::lround(std::clamp(value, 0.0f, 255.0f))); };
                row[FI_RGBA_RED] = byte(c.r);
                row[FI_RGBA_GREEN] = byte(c.g);
                row[FI_RGBA_BLUE] = byte(c.b);
                row += 3;
            }
        }
        FIBITMAP* thumb = FreeImage_Rescale(bitmap, kThumbWidth, kThumbHeight, FILTER_BOX);
        const bool saved = Save(name + ".png", bitmap) && thumb != nullptr && Save(name + "_thumb.png", thumb);
        FreeImage_Unload(bitmap);
        if (thumb != nullptr)
            FreeImage_Unload(thumb);
        return saved;
    }

private:
    bool Save(const std::string& name, FIBITMAP* bitmap)
    {
        const std::filesystem::path target = m_folder / name;
        const std::filesystem::path temporary = m_folder / (name + ".tmp");
        if (FreeImage_Save(FIF_PNG, bitmap, temporary.c_str(), PNG_Z_NO_COMPRESSION) == 0)
            return Fail(name, "not written");
        std::error_code error;
        std::filesystem::rename(temporary, target, error);
        if (error)
            return Fail(name, error.message().c_str());
        return true;
    }

    bool Fail(const std::string& name, const char* why)
    {
        std::fprintf(stderr, "verdalune-bggen: %s: %s\n", (m_folder / name).c_str(), why);
        return false;
    }

    std::filesystem::path m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: verdalune-bggen <folder>\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    FreeImage_Initialise(FALSE);
    Writer writer(argv[1]);
    const bool written = writer.Write("felt", Felt) && writer.Write("wood", Wood) && writer.Write("gradient", Gradient);
    FreeImage_DeInitialise();
    if (written)
        std::printf("verdalune-bggen: 3 backgrounds with thumbnails in %s\n", argv[1]);
    return written ? 0 : 1;
}
