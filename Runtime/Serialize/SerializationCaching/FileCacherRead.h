#pragma once
// A file read through exactly two blocks, filled by the async read manager
// (synchronously, or ahead of the cursor when read-ahead is on), and a whole
// companion file held in memory (ResourceImage).
//
// A block whose read fails is handed out empty (begin == end): the cursor then
// yields zeros instead of the bytes a slot held for an earlier block.
#include <cstddef>
#include <cstdint>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Threads/Semaphore.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelIdentifier label, const core::string& path, size_t blockSize, bool readAhead);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadUncached(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetDisplayPath() const override { return m_Path; }
    size_t GetDataLength() const override { return m_FileSize; }

    // Index of the block a slot holds (-1 when empty); for tests.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        int32_t locked = 0;
        bool pending = false;
        bool failed = false;
        AsyncReadRequest request;
        Semaphore done;
    };
    static void OnReadDone(AsyncReadRequest* request, int32_t status);
    void WaitPending(Slot& slot);
    bool ReadBlockInto(Slot& slot, size_t block, bool async);
    bool RunSync(AsyncReadRequest& request);

    MemLabelIdentifier m_Label;
    size_t m_BlockSize;
    size_t m_FileSize = 0;
    core::string m_Path;
    bool m_ReadAhead;
    Slot m_Slots[2];
    AsyncReadRequest m_UncachedRequest;
};

class ResourceImage
{
public:
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    // The bytes [offset, offset + size) or null when they are not all inside the image.
    const uint8_t* Fetch(uint64_t offset, uint64_t size) const
    {
        return offset <= m_Size && size <= m_Size - offset ? m_Data + offset : nullptr;
    }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
};
