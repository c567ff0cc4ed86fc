#pragma once

#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class MyEngine;
}
namespace Platform {
class IBasicAudio;
class IBasicVideo;
class IGraphBuilder;
class IMediaControl;
class IMediaEventEx;
class IMediaSeeking;
class IVideoWindow;
}

namespace Misc {

// The intro video. Made before the engine starts, it waits for the display's start, plays the
// whole file in the game window once the window is there and before the renderer takes it, and
// does nothing afterwards. Escape skips it; closing the window during it cancels the start.
// Anything that keeps the file from playing (no such file, no desktop window, a file that
// cannot be decoded) lets the start go on at once.
//
// Log: "Logs\Video.log", category "VIDEO": one information line per play with the file, the
// frames shown and how the play ended.
class Video : public SigSlot::has_slots {
public:
    // The name goes to the player as it is: a path relative to the working folder.
    explicit Video(const std::wstring& fileName);
    ~Video() override;
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // The display's start signal: plays the video; the window's closing cancels the start.
    // Returns 0, so the emission goes on.
    int onDisplayInit(bool& cancel);
    // Plays the file synchronously, pumping the window's messages. True when the window was
    // closed meanwhile (the start must not go on).
    bool Play();

    const std::wstring& GetFileName() const { return m_fileName; }

private:
    // Releases every interface held and empties the references.
    void ReleaseInterfaces();

    Engine::MyEngine& m_engine;
    std::wstring m_fileName;
    Platform::IGraphBuilder* m_graphBuilder = nullptr;
    Platform::IMediaControl* m_mediaControl = nullptr;
    Platform::IMediaSeeking* m_mediaSeeking = nullptr;
    Platform::IMediaEventEx* m_mediaEvent = nullptr;
    Platform::IVideoWindow* m_videoWindow = nullptr;
    Platform::IBasicVideo* m_basicVideo = nullptr;
    Platform::IBasicAudio* m_basicAudio = nullptr;
    bool m_running = true;
};

} // namespace Misc
