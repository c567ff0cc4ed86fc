#pragma once

#include <memory>

namespace Engine {
class IFileSystem;
}

namespace GOBFS {

// Registers the factory of game-archive file systems (TYPE GOB), unless that TYPE has one.
// Undone by the destructor; the back-end ends with its last holder.
class StaticInitClass {
public:
    StaticInitClass();
    ~StaticInitClass();
    StaticInitClass(const StaticInitClass&) = delete;
    StaticInitClass& operator=(const StaticInitClass&) = delete;

private:
    std::shared_ptr<Engine::IFileSystem> m_fileSystem;
};

} // namespace GOBFS
