#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/engine/foundation/Object.h"

namespace Platform {
class FileView;
} // namespace Platform

namespace Engine {

// Bytes of a file, shared by pointer between a file and whoever reads it.
class FileBuffer : public Object {
public:
    // Zero-filled bytes.
    explicit FileBuffer(std::uint32_t size);
    FileBuffer(const std::uint8_t* bytes, std::uint32_t size);
    // Takes the bytes over; at most 4 GB - 1 of them, the size being 32-bit.
    explicit FileBuffer(std::vector<std::uint8_t>&& bytes);
    FileBuffer(const FileBuffer& other);
    FileBuffer& operator=(const FileBuffer& other);
    ~FileBuffer() override;

    // Bytes the caller fills whole before anyone reads them (a file read into memory): they
    // are not zero-filled first, which for a font or a picture costs as much as the read.
    static std::shared_ptr<FileBuffer> MakeUnfilled(std::uint32_t size);
    // The bytes of a view of a file, read as they are touched (at most 4 GB - 1 of them). Its
    // spare room serves AppendZeros as an unfilled buffer's does.
    static std::shared_ptr<FileBuffer> MakeFromView(std::unique_ptr<Platform::FileView> view);

    // Makes the bytes `count` zeros longer; false, and unchanged, past 4 GB - 1. Bytes made
    // unfilled or from a view have room for kSpareBytes more without being copied (a decoder's
    // guard bytes after a file read into memory).
    bool AppendZeros(std::uint32_t count);
    static constexpr std::uint32_t kSpareBytes = 16;

    std::uint8_t* GetData() { return m_data; }
    const std::uint8_t* GetData() const { return m_data; }
    std::uint32_t GetSize() const { return m_size; }
    std::span<const std::uint8_t> GetBytes() const { return {m_data, m_size}; }

private:
    struct Unfilled {};
    FileBuffer(Unfilled, std::uint32_t size);
    explicit FileBuffer(std::unique_ptr<Platform::FileView> view);
    void Assign(const std::uint8_t* bytes, std::uint32_t size);

    // The bytes live in one of the three: the vector when taken over or copied, the array when
    // made unfilled, the view when made from one.
    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<std::uint8_t[]> m_unfilled;
    std::unique_ptr<Platform::FileView> m_view;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    // Of the array or the view; the vector keeps its own.
    std::uint32_t m_spareCapacity = 0;
};

} // namespace Engine
