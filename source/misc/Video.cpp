#include "misc/Video.h"

namespace Misc {

Video::Video(const std::wstring& fileName)
    : m_fileName(fileName)
{
}

Video::~Video() = default;

} // namespace Misc
