#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/engine/foundation/Object.h"

namespace Platform {
class FileView;
} // namespace Platform

namespace Engine {

// One open C runtime file, owned and closed with this object. Every user positions and reads
// under the lock, so the entries of one game archive can share the handle across threads.
class LockedFilePtr : public Object {
public:
    explicit LockedFilePtr(std::FILE* handle);
    ~LockedFilePtr() override;
    LockedFilePtr(const LockedFilePtr&) = delete;
    LockedFilePtr& operator=(const LockedFilePtr&) = delete;

    // Takes the lock and hands out the handle until Unlock.
    std::FILE* Lock();
    // Releases the lock when given this object's handle, and clears the caller's copy; any
    // other handle is ignored.
    void Unlock(std::FILE*& handle);

    // Reads count bytes at a position under the lock; false unless all of them were read.
    bool ReadAt(std::int64_t position, void* bytes, std::size_t count);
    // A view of count bytes at a position with room for `spare` more; null when the file
    // cannot be mapped (the caller reads it instead).
    std::unique_ptr<Platform::FileView> MapAt(std::int64_t position, std::size_t count, std::size_t spare);

private:
    std::FILE* m_handle;
    std::recursive_mutex m_lock;
};

} // namespace Engine
