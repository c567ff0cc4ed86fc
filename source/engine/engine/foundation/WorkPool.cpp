#include "engine/engine/foundation/WorkPool.h"

#include <exception>
#include <string>

#include "engine/engine/foundation/IThread.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/error.h"
#include "platform/kernel/ThreadPool.h"

namespace Engine {
namespace {

std::atomic<bool> s_threadPoolLoaded{false};

// An exception must not leave a pool thread (that would end the process): the worker stops and
// the failure is logged as an error, which also reaches the debugger output.
void ReportWorkerException(std::wstring_view what)
{
    if (Log::IsReported(LogSeverity::ERR, LogLevel::L0))
        Log(LogSeverity::ERR, LogLevel::L0).Get(nullptr)
            << "Engine::WorkPool::WorkCallback" << " worker ended by an exception: " << what;
}

} // namespace

bool WorkPool::LoadApi()
{
    const bool loaded = Platform::IsThreadPoolAvailable();
    s_threadPoolLoaded.store(loaded);
    return loaded;
}

WorkPool::WorkPool()
{
    if (s_threadPoolLoaded.load())
        m_pool = std::make_unique<Platform::ThreadPool>();
}

WorkPool::~WorkPool() = default;

void WorkPool::RunItems()
{
    if (!m_pool || m_items.empty())
        return;
    const auto count = static_cast<std::uint32_t>(m_items.size());
    m_pool->SetThreadMaximum(count);
    m_pool->SetThreadMinimum(count);
    m_work = m_pool->CreateWork(&WorkPool::WorkCallback, this);
    m_counter.store(0);
    for (std::uint32_t i = 0; i < count; ++i)
        m_pool->SubmitWork(*m_work);
}

void WorkPool::WaitForItems()
{
    if (!m_pool || m_work == nullptr)
        return;
    m_pool->WaitForWorkCallbacks(*m_work, false);
    m_pool->CloseWork(m_work);
    m_work = nullptr;
}

void WorkPool::WorkCallback(void* context)
{
    auto& pool = *static_cast<WorkPool*>(context);
    const std::uint32_t index = pool.m_counter.fetch_add(1);
    if (pool.m_items.empty())
        return;
    IThread* item = pool.m_items[index % pool.m_items.size()];
    try {
        item->Run();
    } catch (const error& e) {
        ReportWorkerException(e.message);
    } catch (const std::exception& e) {
        // The standard library's texts are ASCII; other bytes are shown as Latin-1.
        std::wstring what;
        for (const char* c = e.what(); *c != '\0'; ++c)
            what += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        ReportWorkerException(what);
    } catch (...) {
        ReportWorkerException(L"unknown exception");
    }
}

} // namespace Engine
