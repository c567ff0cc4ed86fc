#include "engine/engine/core/Screenshot.h"

#include <memory>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

constexpr const wchar_t* kMethod = L"Engine::MyEngine::SaveScreenshot";

ScreenshotResult Failed(ScreenshotResult result, const wchar_t* method, const std::wstring& fileName,
                        const wchar_t* reason)
{
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << method << L" " << fileName << L" " << reason;
    return result;
}

} // namespace

std::wstring MakeScreenshotFileName(const Platform::LocalTime& time)
{
    return L"Screenshot_" + std::to_wstring(time.year) + L"." + std::to_wstring(time.month) + L"." +
           std::to_wstring(time.day) + L"_" + std::to_wstring(time.hour) + L"." + std::to_wstring(time.minute) +
           L"." + std::to_wstring(time.second);
}

const wchar_t* GetScreenshotExtension(ImageFileFormat::Enumeration written)
{
    switch (written) {
    case ImageFileFormat::BMP:
        return L".BMP";
    case ImageFileFormat::JPG:
        return L".JPG";
    case ImageFileFormat::DDS:
        return L".DDS";
    default:
        return L".PNG";
    }
}

ScreenshotResult WriteScreenshot(Texture2D* texture, ImageFileFormat::Enumeration format,
                                 const std::wstring& fileName, ImageLibrary& library, const FileSystems& registry)
{
    return WriteImageFile(texture, format, fileName, true, kMethod, library, registry);
}

ScreenshotResult WriteImageFile(Texture2D* texture, ImageFileFormat::Enumeration format, const std::wstring& fileName,
                                bool addExtension, const wchar_t* method, ImageLibrary& library,
                                const FileSystems& registry)
{
    if (!texture)
        return Failed(ScreenshotResult::NoTexture, method, fileName, L"not saved: no window render target texture!");
    std::shared_ptr<FileBuffer> pixels;
    const Texture2D::Rect& rect = texture->GetUsedRect();
    if (!texture->GetPixelData(pixels, rect))
        return Failed(ScreenshotResult::NotReadable, method, fileName, L"not saved: the pixels could not be read!");
    const EncodedImage image = library.EncodeImage(pixels, {rect.GetWidth(), rect.GetHeight()}, format, false);
    if (!image.ok || !image.file)
        return Failed(ScreenshotResult::NotEncoded, method, fileName, L"not saved: the image could not be encoded!");

    const std::shared_ptr<IFileSystem> target = registry.GetFirstWritable();
    if (!target)
        return Failed(ScreenshotResult::NotWritten, method, fileName, L"not saved: no writable file system!");
    File file;
    file.SetBuffer(image.file);
    const std::wstring name = addExtension ? fileName + GetScreenshotExtension(image.format) : fileName;
    try {
        if (!file.SaveAs(name, 0, target))
            return Failed(ScreenshotResult::NotWritten, method, name, L"could not be written!");
    } catch (const error& failure) {
        return Failed(ScreenshotResult::NotWritten, method, name, failure.message.c_str());
    }
    return ScreenshotResult::Saved;
}

} // namespace Engine
