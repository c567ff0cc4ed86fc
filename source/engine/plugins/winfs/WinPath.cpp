#include "engine/plugins/winfs/WinPath.h"

namespace WinFS {

namespace {

bool IsFolderPath(std::wstring_view normalisedPath)
{
    return normalisedPath.empty() || normalisedPath.back() == L'\\';
}

} // namespace

std::wstring NormalisePath(std::wstring_view path)
{
    std::wstring text(path);
    for (wchar_t& c : text) {
        if (c == L'/')
            c = L'\\';
    }

    bool isFolder = false;
    if (!text.empty() && text.back() == L'\\') {
        text.erase(text.find_last_not_of(L'\\') + 1);
        isFolder = true;
    } else {
        // A search pattern ("Data\\b*") names files even without a dot.
        const std::size_t lastSeparator = text.rfind(L'\\');
        const std::size_t componentStart = lastSeparator == std::wstring::npos ? 0 : lastSeparator + 1;
        isFolder = text.find_first_of(L".*?", componentStart) == std::wstring::npos;
    }
    if (isFolder)
        text += L'\\';

    // Collapse separator runs and drop the leading ones in one pass.
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\\' && (result.empty() || result.back() == L'\\'))
            continue;
        result += c;
    }
    return result;
}

std::wstring FolderPart(std::wstring_view normalisedPath)
{
    if (IsFolderPath(normalisedPath))
        return std::wstring(normalisedPath);
    const std::size_t lastSeparator = normalisedPath.rfind(L'\\');
    if (lastSeparator == std::wstring_view::npos)
        return {};
    return std::wstring(normalisedPath.substr(0, lastSeparator + 1));
}

std::wstring FileNamePart(std::wstring_view normalisedPath)
{
    if (IsFolderPath(normalisedPath))
        return {};
    const std::size_t lastSeparator = normalisedPath.rfind(L'\\');
    if (lastSeparator == std::wstring_view::npos)
        return std::wstring(normalisedPath);
    return std::wstring(normalisedPath.substr(lastSeparator + 1));
}

} // namespace WinFS
