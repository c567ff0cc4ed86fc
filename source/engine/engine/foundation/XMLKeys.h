#pragma once
// Reserved words of node files, shared by the reader, the writer and the read conditions.

namespace Engine::XML {

// The child that gives its parent a read condition.
inline constexpr wchar_t ReadableKey[] = L"XML_READABLE";
// Stands for a blank inside a node name, which the file format cannot hold otherwise.
inline constexpr wchar_t EscapeMarker[] = L"%&";
// Switches whether children whose condition fails are dropped while reading.
inline constexpr wchar_t RemoveReadableKey[] = L"XML_REMOVE_READABLE";
// A child that is replaced by the root of the file it names.
inline constexpr wchar_t IncludeKey[] = L"XML_INCLUDE";

} // namespace Engine::XML
