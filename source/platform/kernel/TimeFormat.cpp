#include "platform/kernel/TimeFormat.h"

namespace Platform {
namespace {

void AppendNumber(std::wstring& out, unsigned value, bool twoDigits)
{
    if (twoDigits && value < 10)
        out += L'0';
    out += std::to_wstring(value);
}

bool IsPictureLetter(wchar_t c)
{
    return c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't';
}

} // namespace

std::optional<std::wstring> GetTimeFormat(const LocalTime& time, std::wstring_view picture)
{
    if (time.hour > 23 || time.minute > 59 || time.second > 59 || time.milliseconds > 999)
        return std::nullopt;

    std::wstring out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            ++i;
            while (i < picture.size()) {
                if (picture[i] == L'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                        out += L'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        if (!IsPictureLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        i += run;
        const bool twoDigits = run >= 2;
        switch (c) {
        case L'h':
            AppendNumber(out, time.hour % 12 == 0 ? 12u : time.hour % 12u, twoDigits);
            break;
        case L'H':
            AppendNumber(out, time.hour, twoDigits);
            break;
        case L'm':
            AppendNumber(out, time.minute, twoDigits);
            break;
        case L's':
            AppendNumber(out, time.second, twoDigits);
            break;
        case L't': {
            const std::wstring_view marker = time.hour < 12 ? L"AM" : L"PM";
            out += twoDigits ? marker : marker.substr(0, 1);
            break;
        }
        }
    }
    return out;
}

} // namespace Platform
