/*
 * Reads an included effect file into memory for the effect compiler. Open loads the file through
 * the effect manager, copies its bytes into a new array and hands that array out; Close frees it.
 * The handler keeps no state between the two calls, so each successful Open needs its own Close.
 */
#include "engine/plugins/d3d9/D3DEffectInclude.h"

#include <cstring>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

// The include handler has no log file of its own: its lines go to the main log.
void WriteError(const wchar_t* message, const std::wstring& name)
{
    if (Log::IsReported(LogSeverity::ERR, LogLevel::L0) && Log::IsConsoleEnabled(L"EFFECT"))
        Log(LogSeverity::ERR, LogLevel::L0).Get(nullptr) << "D3D9::D3DEffectInclude::Open" << message << name;
}

} // namespace

Platform::GfxResult D3DEffectInclude::Open(std::uint32_t, const char* fileName, const void*, const void** data,
                                           std::uint32_t* bytes)
{
    // Every failure leaves data and bytes as the caller set them; they are written only once the
    // copy is complete.
    if (data == nullptr || bytes == nullptr || fileName == nullptr)
        return Platform::E_FAIL;
    const std::wstring name = Engine::ToWideString(fileName);
    Engine::File file;
    if (!Engine::EffectManager::LoadEffectFile(file, name)) {
        WriteError(L" Loading failed! ", name);
        return Platform::E_FAIL;
    }
    if (!file.GetFilePtr().ReadIn(true) || !file.GetFilePtr().GetBuffer()) {
        WriteError(L" GetFileBuffer() failed! ", file.GetFileName());
        return Platform::E_FAIL;
    }
    const std::shared_ptr<Engine::FileBuffer> buffer = file.GetFilePtr().GetBuffer();
    // The extra byte holds a terminating zero that the reported size leaves out: a 10-byte file
    // allocates 11 and reports 10.
    auto* copy = new std::uint8_t[buffer->GetSize() + 1];
    // An empty file's buffer may have no bytes at all.
    if (buffer->GetSize() > 0)
        std::memcpy(copy, buffer->GetData(), buffer->GetSize());
    copy[buffer->GetSize()] = 0;
    *data = copy;
    *bytes = buffer->GetSize();
    return Platform::D3D_OK;
}

Platform::GfxResult D3DEffectInclude::Close(const void* data)
{
    // Must stay the array form of delete on the same element type, matching the allocation in
    // Open.
    delete[] static_cast<const std::uint8_t*>(data);
    return Platform::D3D_OK;
}

} // namespace D3D9
