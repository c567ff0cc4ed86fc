/*
 * Builds a native effect from a string or an XML node and forwards parameter values to it. Both
 * creation routes clear the old effect first, then either hand precompiled bytes straight to
 * createEffect or build the macro array and go through createThroughCache, which tries the cached
 * file, compiles when that gives no effect, and saves the result if allowed. The created flag is
 * cleared at the start and set here only after createEffect has succeeded. Device loss and reset
 * arrive as renderer signals and are passed on to the native effect.
 */
#include "engine/plugins/d3d9/D3DEffect.h"

#include <cstring>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TigerHash.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DEffectInclude.h"
#include "platform/gfx/GfxBuffer.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/kernel/MessageBox.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"D3D9Effect", L"EFFECT");

constexpr wchar_t kFromString[] = L"D3D9::D3DEffect::CreateFromString";
constexpr wchar_t kFromNode[] = L"D3D9::D3DEffect::CreateFromNode";

// Takes the pointer by reference and leaves it null, so a second call on the same pointer does
// nothing and it can be used again as an out parameter.
template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

std::string Narrow(const std::wstring& text)
{
    return Engine::ToNarrowString(text, 0);
}

// A message buffer's text: zero-terminated, but never trusted to be.
std::wstring MessageText(Platform::GfxBuffer* buffer)
{
    // No buffer or an empty one gives an empty text, so callers can append the result without a
    // test.
    if (buffer == nullptr || buffer->GetBufferSize() == 0)
        return {};
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    return Engine::ToWideString(std::string(text, strnlen(text, buffer->GetBufferSize())), 0);
}

// The whole file, or null when it cannot be read; never throws.
std::shared_ptr<Engine::FileBuffer> ReadBytes(Engine::File& file)
{
    if (!file.GetFilePtr().ReadIn(true))
        return nullptr;
    return file.GetFilePtr().GetBuffer();
}

} // namespace

D3DEffect::D3DEffect(D3D9Renderer* renderer, const std::wstring& name, Engine::EffectManager* manager)
    : Effect(name, manager)
    , m_renderer(renderer)
{
    if (m_renderer != nullptr) {
        m_renderer->DeviceLostSignal.connect(this, &D3DEffect::onDeviceLost);
        m_renderer->DeviceResetSignal.connect(this, &D3DEffect::onDeviceReset);
    }
}

D3DEffect::~D3DEffect()
{
    D3DEffect::Clear();
}

void* D3DEffect::GetNativeEffect() const
{
    return m_effect;
}

void D3DEffect::Clear()
{
    Effect::Clear();
    SetCreated(false);
    SafeRelease(m_effect);
    freeMacros();
}

void D3DEffect::freeMacros()
{
    m_macroArray.clear();
    m_macroTexts.clear();
}

std::wstring D3DEffect::buildMacros()
{
    const Engine::EffectMacroList macros = GetMacros();
    freeMacros();
    // One entry more than there are macros: the last stays all null and marks the end for the
    // compiler, which gets no count. Two macros A=1 and B=2 give three entries and the key
    // _A_1_B_2.
    m_macroArray.assign(macros.size() + 1, Platform::GfxMacro{});
    // Each text gets its own heap block because the array holds bare pointers: m_macroTexts may
    // move its owners while growing, but the characters stay where they are. Copying size + 1
    // bytes takes the terminating zero along.
    const auto keep = [this](const std::wstring& text) {
        const std::string narrow = Narrow(text);
        auto copy = std::make_unique<char[]>(narrow.size() + 1);
        std::memcpy(copy.get(), narrow.c_str(), narrow.size() + 1);
        m_macroTexts.push_back(std::move(copy));
        return m_macroTexts.back().get();
    };
    std::wstring key;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        key += L"_" + macros[i].name + L"_" + macros[i].definition;
        m_macroArray[i].Name = keep(macros[i].name);
        m_macroArray[i].Definition = keep(macros[i].definition);
    }
    return key;
}

std::wstring D3DEffect::GetCacheFileName(const std::wstring& hashInput) const
{
    std::wstring folder = L"FXCache\\";
    // Folder and hash are joined without a separator, so fxCacheDir has to end with one, as the
    // default folder does.
    if (m_renderer != nullptr && m_renderer->GetDisplayParams() != nullptr)
        folder = m_renderer->GetDisplayParams()->fxCacheDir;
    return folder + Engine::TigerHashString(hashInput) + L".fx9c";
}

bool D3DEffect::CreateFromString(const std::wstring& source, bool precompiled)
{
    Clear();
    if (precompiled) {
        const std::string bytes = Narrow(source);
        if (createEffect(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
            SetCreated(true);
            if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
                Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << kFromString << " " << GetName() << " (cached) is OK";
        }
        return IsCreated();
    }
    // buildMacros has to run before createThroughCache, which hands m_macroArray to the compiler.
    // The key is part of the hash input so that the same text with other macros gets another cache
    // file. The compiler gets the source itself; the Preprocess result only goes into the hash.
    const std::wstring key = buildMacros();
    return createThroughCache(kFromString, Narrow(source), Preprocess(source) + key, L"");
}

bool D3DEffect::CreateFromNode(const Engine::XML::Node& node)
{
    Clear();
    Load(node);

    Engine::File file;
    bool opened = false;
    std::wstring fileName;
    // A FILE child wins over the FILE_NAME attribute, which is not looked at when the child
    // exists, even if the child's file fails to open.
    if (const Engine::XML::Node* child = node.GetChild(L"FILE")) {
        opened = Engine::EffectManager::LoadEffectFileFromNode(file, *child);
        fileName = file.GetFileName();
    } else if (node.GetAttribute(fileName, L"FILE_NAME")) {
        opened = Engine::EffectManager::LoadEffectFile(file, fileName);
    } else {
        if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L0))
            Log(s_log, LogSeverity::DBG, LogLevel::L0).Get() << kFromNode << " No File to load " << GetName();
        // The creation counts as successful here although GetNativeEffect returns null afterwards.
        return true;
    }
    // The name the file itself reports, if it has one, replaces the node's and then serves the log
    // lines and the compiler's error box.
    if (!file.GetFileName().empty())
        fileName = file.GetFileName();
    if (!opened) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << kFromNode << " Loading failed! " << fileName;
        return false;
    }
    std::wstring text;
    if (!file.ReadText(text)) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << kFromNode << " GetFileData() failed! " << fileName;
        return false;
    }

    bool precompiled = false;
    node.GetAttribute(precompiled, L"PRECOMPILED");
    if (precompiled) {
        // The bytes as they are; a file that cannot be read fails this effect only.
        const std::shared_ptr<Engine::FileBuffer> bytes = ReadBytes(file);
        if (!bytes) {
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << kFromNode << " GetFileData() failed! " << fileName;
            return false;
        }
        if (createEffect(bytes->GetData(), bytes->GetSize())) {
            SetCreated(true);
            if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
                Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << kFromNode << " " << GetName() << " (cached) is OK";
        }
        return IsCreated();
    }
    const std::wstring key = buildMacros();
    return createThroughCache(kFromNode, Narrow(text), text + key, fileName);
}

bool D3DEffect::createThroughCache(const std::wstring& operation, const std::string& source,
                                   const std::wstring& hashInput, const std::wstring& messageName)
{
    const bool debug = m_renderer != nullptr && m_renderer->IsDebugMode();
    const Engine::DisplayBaseParams* params = m_renderer != nullptr ? m_renderer->GetDisplayParams() : nullptr;
    // Debug mode switches both directions off. Otherwise the display parameters decide each one
    // separately, and without parameters both are on: loadFxCache true with saveFxCache false uses
    // cached files but writes no new ones.
    const bool loadCache = !debug && (params == nullptr || params->loadFxCache);
    const bool saveCache = !debug && (params == nullptr || params->saveFxCache);
    const std::wstring cacheName = GetCacheFileName(hashInput);

    if (loadCache) {
        Engine::File cached;
        if (cached.Open(cacheName, 0)) {
            // A file that opens but cannot be read counts as rejected: compile instead.
            const std::shared_ptr<Engine::FileBuffer> bytes = ReadBytes(cached);
            // Accepting the cached file returns before any compiler is started. A rejected or
            // unreadable file falls through to the compile below, as does one that does not open,
            // and with saveCache on the new result is saved under the same name.
            if (bytes && createEffect(bytes->GetData(), bytes->GetSize())) {
                SetCreated(true);
                if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
                    Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << operation << " " << GetName() << " (cached) is OK";
                return true;
            }
            if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << operation << " " << GetName() << " Cache is not OK -> Trying recompile!";
        }
    }

    Platform::GfxBuffer* compiled = nullptr;
    D3DEffectInclude include;
    // A true return means compiled is not null, so the lines below use it without a test and owe
    // it one release. On false, compileEffect has already released what it made.
    if (!compileEffect(source, messageName, &include, m_macroArray.data(), &compiled))
        return false;
    if (saveCache) {
        Engine::File out;
        out.SetBuffer(Engine::FileBuffer(static_cast<const std::uint8_t*>(compiled->GetBufferPointer()),
                                         compiled->GetBufferSize()));
        try {
            out.SaveAs(cacheName, 0);
        } catch (const Engine::error&) {
            // The cache only saves time: the effect is made all the same.
        }
    }
    if (createEffect(compiled->GetBufferPointer(), compiled->GetBufferSize())) {
        SetCreated(true);
        if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
            Log(s_log, LogSeverity::INFO, LogLevel::L1).Get() << operation << " " << GetName() << " is OK";
    }
    // Released only now because createEffect reads the effect from this buffer's memory.
    SafeRelease(compiled);
    return IsCreated();
}

bool D3DEffect::compileEffect(const std::string& source, const std::wstring& messageName,
                              Platform::GfxEffectInclude* include, const Platform::GfxMacro* macros,
                              Platform::GfxBuffer** compiled)
{
    *compiled = nullptr;
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    // Returns false so that a caller can report and leave in one statement. The log entry depends
    // on the log settings, the message box does not.
    const auto fail = [](const std::wstring& message) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3DEffect::compileEffect" << message;
        Platform::MessageBox(message, L"Error!");
        return false;
    };

    Platform::GfxEffectCompiler* compiler = nullptr;
    Platform::GfxBuffer* messages = nullptr;
    if (Platform::Failed(Platform::CreateEffectCompiler(device, source.data(), static_cast<std::uint32_t>(source.size()),
                                                        macros, include, Platform::D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY,
                                                        &compiler, &messages))
        || compiler == nullptr) {
        // The text is copied out before its buffer is released. A compiler left null counts as a
        // failure even when the call reports success.
        const std::wstring text = MessageText(messages);
        SafeRelease(messages);
        SafeRelease(compiler);
        return fail(messageName + L"\n" + L"D3DXCreateEffectCompiler() failed!\n" + text);
    }
    // messages is used as an out parameter a second time below, so the first buffer has to be
    // released before, or its reference would be lost.
    SafeRelease(messages);
    if (Platform::Failed(compiler->CompileEffect(Platform::D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY, compiled, &messages))
        || *compiled == nullptr) {
        SafeRelease(*compiled);
        SafeRelease(compiler);
        if (messages == nullptr)
            return false;
        const std::wstring text = MessageText(messages);
        SafeRelease(messages);
        return fail(messageName + L"\n" + L"CompileEffect() failed!\n" + text);
    }
    if (messages != nullptr && s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << "D3D9::D3DEffect::compileEffect" << " " << GetName() << " "
                                                          << "CompileEffect() erzeugte folgende Ausgabe:\n"
                                                          << MessageText(messages);
    SafeRelease(messages);
    SafeRelease(compiler);
    return true;
}

bool D3DEffect::createEffect(const void* data, std::uint32_t bytes)
{
    // The old effect has to go first, since the call below overwrites m_effect with the new
    // pointer.
    SafeRelease(m_effect);
    Platform::GfxDevice* device = m_renderer != nullptr ? m_renderer->GetDevice() : nullptr;
    Platform::GfxBuffer* messages = nullptr;
    const Platform::GfxResult result =
        Platform::CreateEffect(device, data, bytes, nullptr, nullptr, Platform::D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY,
                               nullptr, &m_effect, &messages);
    if (Platform::Failed(result) || m_effect == nullptr) {
        SafeRelease(m_effect);
        // The result is printed as a signed decimal number: 0x80004005 appears as -2147467259. The
        // message is put together before the buffer it quotes is released.
        const std::wstring message = L" " + GetName() + L" " + L"D3DXCreateEffect() failed! HRESULT:"
                                     + std::to_wstring(static_cast<std::int32_t>(result)) + L"\n" + MessageText(messages);
        SafeRelease(messages);
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "D3D9::D3DEffect::createEffect" << message;
        Platform::MessageBox(message, L"Error!");
        return false;
    }
    if (messages != nullptr && s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get() << "D3D9::D3DEffect::createEffect" << " " << GetName() << " "
                                                          << "D3DXCreateEffect() erzeugte folgende Ausgabe:\n"
                                                          << MessageText(messages);
    SafeRelease(messages);
    return true;
}

void D3DEffect::setVector4Impl(const std::wstring& name, const Vector4& value)
{
    // Narrow returns a temporary string that lives until the end of this statement, long enough
    // for the call but not for keeping the pointer. Without a native effect the value goes nowhere
    // from here.
    if (m_effect != nullptr)
        m_effect->SetVector(Narrow(name).c_str(), value.data());
}

void D3DEffect::setVector3Impl(const std::wstring& name, const Vector3& value)
{
    // Written as 12 raw bytes, three floats of 4, because SetVector reads four floats and would
    // run past the end of a Vector3.
    if (m_effect != nullptr)
        m_effect->SetValue(Narrow(name).c_str(), value.data(), 12);
}

void D3DEffect::setVector2Impl(const std::wstring& name, const Vector2& value)
{
    if (m_effect != nullptr)
        m_effect->SetValue(Narrow(name).c_str(), value.data(), 8);
}

void D3DEffect::setMatrixImpl(const std::wstring& name, const Matrix& value)
{
    if (m_effect != nullptr)
        m_effect->SetMatrix(Narrow(name).c_str(), value.data());
}

void D3DEffect::setMatrix3Impl(const std::wstring& name, const Matrix3& value)
{
    // Nine floats of 4 bytes make 36; SetMatrix would read sixteen floats.
    if (m_effect != nullptr)
        m_effect->SetValue(Narrow(name).c_str(), value.data(), 36);
}

void D3DEffect::setFloatImpl(const std::wstring& name, float value)
{
    if (m_effect != nullptr)
        m_effect->SetFloat(Narrow(name).c_str(), value);
}

void D3DEffect::setIntImpl(const std::wstring& name, std::int32_t value)
{
    if (m_effect != nullptr)
        m_effect->SetInt(Narrow(name).c_str(), value);
}

void D3DEffect::setTextureImpl(const std::wstring& name, const std::shared_ptr<Engine::Texture2D>& texture)
{
    if (m_effect == nullptr)
        return;
    auto* native = texture ? static_cast<Platform::GfxTexture*>(texture->GetNativeTexture()) : nullptr;
    m_effect->SetTexture(Narrow(name).c_str(), native);
}

void D3DEffect::CommitChanges()
{
    if (m_effect != nullptr)
        m_effect->CommitChanges();
}

int D3DEffect::onDeviceLost()
{
    // Texture parameters are set to null before OnLostDevice so that the native effect keeps no
    // reference to them; Direct3D 9 refuses a reset while default-pool resources are still held.
    // The marking happens even without a native effect.
    for (const std::wstring& name : MarkTexturesDirty()) {
        if (m_effect != nullptr)
            m_effect->SetTexture(Narrow(name).c_str(), nullptr);
    }
    if (m_effect != nullptr)
        m_effect->OnLostDevice();
    return 0;
}

int D3DEffect::onDeviceReset()
{
    // Has to come after the device reset and pair with the earlier OnLostDevice, before the effect
    // draws again.
    if (m_effect != nullptr)
        m_effect->OnResetDevice();
    return 0;
}

} // namespace D3D9
