#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {
class ThreadPool;
class ThreadPoolWork;
} // namespace Platform

namespace Engine {

class IThread;

// Runs the engine's loop workers as long-lived work items of the system thread pool, each on a
// pool thread of its own. A pool lives for one run of the main loop: made, given its items,
// RunItems, WaitForItems once the loop has ended, destroyed.
//
// Without the system thread pool (LoadApi false) the pool is empty and every operation does
// nothing; the engine then runs its loops on the main thread.
class WorkPool {
public:
    // Asks the system for its thread pool; pools made afterwards use the answer.
    static bool LoadApi();

    WorkPool();
    // Closes the pool; items still running are waited for. The items themselves are not owned.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The workers; must not change while the items run.
    std::vector<IThread*>& Items() { return m_items; }

    // Sizes the pool to exactly the number of items and submits one work item per item, so that
    // every item runs once, all at the same time.
    void RunItems();
    // Returns when every item submitted by RunItems has returned.
    void WaitForItems();

    // The work routine: each call runs the next item. An exception that ends an item is
    // reported on the debug output and goes no further, so a failing worker ends only itself.
    static void WorkCallback(void* context);

private:
    std::vector<IThread*> m_items;
    std::unique_ptr<Platform::ThreadPool> m_pool;
    Platform::ThreadPoolWork* m_work = nullptr;
    std::atomic<std::uint32_t> m_counter{0};
};

} // namespace Engine
