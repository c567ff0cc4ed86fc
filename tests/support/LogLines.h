#pragma once
// Reading what the main log captured: a line's message is what follows its head.

#include <string>
#include <vector>

#include "engine/engine/foundation/LogCapture.h"

namespace TestSupport {

// The messages of the captured lines, each without its head (up to the method name, which
// starts with one of the given namespaces) and without the line end.
inline std::vector<std::wstring> LogMessages(const Engine::LogCapture& capture)
{
    std::vector<std::wstring> messages;
    for (std::wstring line : capture.Lines()) {
        if (!line.empty() && line.back() == L'\n')
            line.pop_back();
        std::size_t start = std::wstring::npos;
        for (const wchar_t* prefix : {L"Engine::", L"WinFS::", L"GOBFS::", L"WinDesktop::", L"Input::", L"D3D9::",
                                       L"Mahjongg::", L"Misc::", L"Font::"})
            start = std::min(start, line.find(prefix));
        messages.push_back(start == std::wstring::npos ? line : line.substr(start));
    }
    return messages;
}

// Whether a captured line's message holds the text.
inline bool Logged(const Engine::LogCapture& capture, const std::wstring& text)
{
    for (const std::wstring& message : LogMessages(capture)) {
        if (message.find(text) != std::wstring::npos)
            return true;
    }
    return false;
}

} // namespace TestSupport
