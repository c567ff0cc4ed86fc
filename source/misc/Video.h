#pragma once

#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

// The intro video. No video decoder exists yet, so it never plays and start-up goes on at
// once; it keeps its file name for the decoder to come.
class Video : public SigSlot::has_slots {
public:
    explicit Video(const std::wstring& fileName);
    ~Video() override;
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    const std::wstring& GetFileName() const { return m_fileName; }

private:
    std::wstring m_fileName;
};

} // namespace Misc
