#include "platform/kernel/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/kernel/CodePage.h"

namespace Platform {
namespace {

std::mutex s_capturesLock;
std::vector<MessageBoxCapture*> s_captures;

} // namespace

void MessageBox(std::wstring_view text, std::wstring_view caption)
{
    std::wstring line(caption);
    line += L": ";
    line += text;
    line += L'\n';
    if (const auto bytes = WideCharToMultiByte(CP_UTF8, line)) {
        std::fwrite(bytes->data(), 1, bytes->size(), stderr);
        std::fflush(stderr);
    }
    std::lock_guard guard(s_capturesLock);
    for (MessageBoxCapture* capture : s_captures)
        capture->m_boxes.push_back({std::wstring(caption), std::wstring(text)});
}

MessageBoxCapture::MessageBoxCapture()
{
    std::lock_guard guard(s_capturesLock);
    s_captures.push_back(this);
}

MessageBoxCapture::~MessageBoxCapture()
{
    std::lock_guard guard(s_capturesLock);
    s_captures.erase(std::remove(s_captures.begin(), s_captures.end(), this), s_captures.end());
}

std::vector<MessageBoxCapture::Box> MessageBoxCapture::Boxes() const
{
    std::lock_guard guard(s_capturesLock);
    return m_boxes;
}

} // namespace Platform
