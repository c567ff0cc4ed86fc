#pragma once
// The media playback stand-in, shaped like DirectShow's filter graph manager as a program uses
// it: made by CoCreateInstance, asked for its interfaces through QueryInterface, counted with
// AddRef and Release, and reporting through HRESULTs.
//
// One object, the filter graph, answers every interface. RenderFile opens a file and readies a
// decoder for its first video and first audio stream (FFmpeg's demuxers and decoders). Run
// starts the playback: a thread of the graph decodes, a presenter thread shows each picture at
// its time in the owner window (an OpenGL context of its own on that window, dropped again by
// Stop, so a device can take the window afterwards), and the sound goes to an OpenAL device of
// the graph's own. When both streams have ended (or the file turns out damaged) the event
// queue receives EC_COMPLETE, once.
//
// The graph takes what the file says with care: a picture above kMaxVideoSide pixels a side or
// kMaxVideoPixels in all fails RenderFile, the reader never goes past the end of the file, and a
// container that names further files or addresses cannot make the graph open them.
//
// The calls of one graph come from one thread, except GetEvent, which any thread may wait in.

#include <cstdint>
#include <string>

#include "platform/window/WindowMessages.h"

namespace Platform {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
// RenderFile: the file is missing or cannot be read.
inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216);
// RenderFile: no stream of the file can be played (unknown format or codec, or beyond the
// graph's size limits).
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x8004022F);
// A call that needs a rendered file before RenderFile succeeded.
inline constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);
// IVideoWindow on a file without a video stream.
inline constexpr HRESULT E_NOVIDEO = VFW_E_UNSUPPORTED_STREAM;

inline constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
inline constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

// Identifies a class or an interface. Our own numbers: nothing outside the layer reads them.
struct GUID {
    std::uint32_t value = 0;
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr CLSID CLSID_FilterGraph{0x0100};
inline constexpr IID IID_IUnknown{0x0001};
inline constexpr IID IID_IGraphBuilder{0x0002};
inline constexpr IID IID_IMediaControl{0x0003};
inline constexpr IID IID_IMediaEventEx{0x0004};
inline constexpr IID IID_IMediaSeeking{0x0005};
inline constexpr IID IID_IVideoWindow{0x0006};
inline constexpr IID IID_IBasicVideo{0x0007};
inline constexpr IID IID_IBasicAudio{0x0008};
inline constexpr IID IID_IQualProp{0x0009};

// CoCreateInstance's class context.
inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

// The window handle as the video window takes it.
using OAHWND = std::uintptr_t;
// Event parameters.
using LONG_PTR = std::intptr_t;
// Media times in units of 100 ns.
using REFTIME_100NS = std::int64_t;

// Event codes of IMediaEvent.
inline constexpr std::int32_t EC_COMPLETE = 0x01;

// GetEvent's time-out that waits for ever.
inline constexpr std::int32_t INFINITE_WAIT = -1;

// OAFALSE and OATRUE of the automation interfaces.
inline constexpr std::int32_t OAFALSE = 0;
inline constexpr std::int32_t OATRUE = -1;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IGraphBuilder : public IUnknown {
public:
    // Readies playback of the file (a path relative to the working folder or absolute, POSIX
    // or Windows form). The play list argument must be null. VFW_E_NOT_FOUND for a file that
    // cannot be opened, VFW_E_UNSUPPORTED_STREAM when nothing in it can be played,
    // VFW_E_WRONG_STATE after a successful call.
    virtual HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
public:
    // Starts (or continues) the playback; S_OK, or VFW_E_WRONG_STATE before RenderFile.
    virtual HRESULT Run() = 0;
    // Ends the playback: the threads stop, the window's context and the sound device are let
    // go. The graph cannot run again.
    virtual HRESULT Stop() = 0;

protected:
    ~IMediaControl() = default;
};

class IMediaEventEx : public IUnknown {
public:
    // The oldest event; waits up to timeout milliseconds for one (INFINITE_WAIT: for ever).
    // E_ABORT when none came.
    virtual HRESULT GetEvent(std::int32_t* eventCode, LONG_PTR* param1, LONG_PTR* param2, std::int32_t timeout) = 0;
    virtual HRESULT FreeEventParams(std::int32_t eventCode, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEventEx() = default;
};

class IMediaSeeking : public IUnknown {
public:
    // The file's length, and how far the playback is, in 100 ns units.
    virtual HRESULT GetDuration(REFTIME_100NS* duration) = 0;
    virtual HRESULT GetCurrentPosition(REFTIME_100NS* position) = 0;

protected:
    ~IMediaSeeking() = default;
};

class IVideoWindow : public IUnknown {
public:
    // The window the pictures are drawn into (a Window's handle); 0 draws nowhere.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;
    virtual HRESULT put_WindowStyle(std::int32_t style) = 0;
    virtual HRESULT get_WindowStyle(std::int32_t* style) = 0;
    // Where the picture goes in the owner's client area, in pixels; it is stretched to fill it.
    virtual HRESULT SetWindowPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
    virtual HRESULT GetWindowPosition(std::int32_t* left, std::int32_t* top, std::int32_t* width,
                                      std::int32_t* height) = 0;

protected:
    ~IVideoWindow() = default;
};

class IBasicVideo : public IUnknown {
public:
    virtual HRESULT GetVideoSize(std::int32_t* width, std::int32_t* height) = 0;

protected:
    ~IBasicVideo() = default;
};

class IBasicAudio : public IUnknown {
public:
    // Hundredths of a decibel, -10000 (silent) to 0 (full).
    virtual HRESULT put_Volume(std::int32_t volume) = 0;
    virtual HRESULT get_Volume(std::int32_t* volume) = 0;

protected:
    ~IBasicAudio() = default;
};

// The video renderer's figures.
class IQualProp : public IUnknown {
public:
    virtual HRESULT get_FramesDroppedInRenderer(std::int32_t* frames) = 0;
    virtual HRESULT get_FramesDrawn(std::int32_t* frames) = 0;
    // How late the pictures were shown, in milliseconds: mean and standard deviation.
    virtual HRESULT get_AvgSyncOffset(std::int32_t* milliseconds) = 0;
    virtual HRESULT get_DevSyncOffset(std::int32_t* milliseconds) = 0;

protected:
    ~IQualProp() = default;
};

// Makes a filter graph (CLSID_FilterGraph, in-process, no outer object) and hands out the
// asked interface; REGDB_E_CLASSNOTREG for any other class, CLASS_E_NOAGGREGATION with an
// outer object, E_NOINTERFACE for an interface the graph has not.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, std::uint32_t context, REFIID iid, void** object);

// Where the graphs made from now on send their sound: an OpenAL device (an ALCdevice) the
// caller opened and keeps, and mixes with at that rate in 16-bit stereo when it is a loopback
// device (ALC_SOFT_loopback; 0 for an ordinary device). Null goes back to the default device,
// which each graph opens and closes itself.
void SetAudioDevice(void* device, std::int32_t loopbackFrequency);

} // namespace Platform
