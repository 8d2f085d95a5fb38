#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadThroughBlocks(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    const size_t blockSize = source.GetBlockSize();
    if (size == 0 || blockSize == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t remaining = size;
    size_t offset = position % blockSize;
    for (size_t block = position / blockSize; block <= (position + size - 1) / blockSize && remaining; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        source.AcquireBlock(block, &begin, &end);
        const size_t avail = begin && end > begin + offset ? size_t(end - begin) - offset : 0;
        const size_t n = std::min(remaining, avail);
        if (n)
            std::memcpy(out, begin + offset, n);
        source.ReleaseBlock(block);
        if (n == 0)
        {
            std::memset(out, 0, remaining);
            return;
        }
        out += n;
        remaining -= n;
        offset = 0;
    }
}
