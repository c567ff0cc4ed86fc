#pragma once
// Stand-in for MessageBoxW with no owner window and only an OK button.
//
// The text goes to stderr as "<caption>: <text>" and to every active capture. It never waits
// for a user, so a failing test or headless run does not hang on it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

void MessageBox(std::wstring_view text, std::wstring_view caption);

// Collects every message box shown while it lives (caption, text). Thread-safe.
class MessageBoxCapture {
public:
    struct Box {
        std::wstring caption;
        std::wstring text;
        friend bool operator==(const Box&, const Box&) = default;
    };

    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<Box> Boxes() const;

private:
    friend void MessageBox(std::wstring_view text, std::wstring_view caption);
    std::vector<Box> m_boxes;
};

} // namespace Platform
