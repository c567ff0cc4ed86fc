#pragma once

#include <string>

#include "engine/engine/rendering/ImageFileFormat.h"
#include "platform/kernel/Clock.h"

namespace Engine {

class FileSystems;
class ImageLibrary;
class Texture2D;

// "Screenshot_Y.M.D_h.m.s" with every number in decimal without leading zeros, so two
// screenshots within one second share a name and the second replaces the first.
std::wstring MakeScreenshotFileName(const Platform::LocalTime& time);

// The extension for the format the encoder wrote: ".BMP", ".JPG", ".DDS", else ".PNG".
const wchar_t* GetScreenshotExtension(ImageFileFormat::Enumeration written);

enum class ScreenshotResult {
    Saved,
    NoTexture,    // the renderer offers no window render target texture
    NotReadable,  // its pixels cannot be read
    NotEncoded,   // the image library gave no bytes
    NotWritten,   // no writable file system took the file
};

// Reads the texture's used rectangle, encodes it in the requested format (rows as they are)
// and saves it uncompressed as fileName plus the written format's extension in the registry's
// first writable file system. Every failure is logged with the file name; nothing is written then.
ScreenshotResult WriteScreenshot(Texture2D* texture, ImageFileFormat::Enumeration format,
                                 const std::wstring& fileName, ImageLibrary& library, const FileSystems& registry);
// The same for other images of a texture (board captures): under fileName as it is, or with the
// written format's extension added; failures are logged under the method's name.
ScreenshotResult WriteImageFile(Texture2D* texture, ImageFileFormat::Enumeration format, const std::wstring& fileName,
                                bool addExtension, const wchar_t* method, ImageLibrary& library,
                                const FileSystems& registry);

} // namespace Engine
