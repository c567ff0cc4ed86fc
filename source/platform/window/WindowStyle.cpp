/*
 * Grows a client rectangle by the frame, caption and menu bar that go with a style.
 */
#include "platform/window/WindowStyle.h"

namespace Platform {

void AdjustWindowRect(WindowRect& rect, std::uint32_t style, bool menu)
{
    std::int32_t frame = 0;
    if ((style & WS_THICKFRAME) != 0)
        frame = kSizingFrame;
    else if ((style & WS_DLGFRAME) != 0)
        frame = kFixedFrame;
    else if ((style & WS_BORDER) != 0)
        frame = kThinBorder;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; either alone
    // gives no caption.
    const std::int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    rect.left -= frame;
    rect.right += frame;
    rect.top -= frame + caption + (menu ? kMenuHeight : 0);
    rect.bottom += frame;
}

} // namespace Platform
