#include "Runtime/VirtualFileSystem/Compression/Compression.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
#include <Types.h>
#include <LzmaDec.h>
}

namespace
{
// The decoder's tables and dictionary live under the "File" label, 16-byte aligned.
void* LzmaAlloc(void*, size_t size) { return MallocWithLabel(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__); }
void LzmaFree(void*, void* address)
{
    if (address)
        FreeWithLabel(address, kMemFile);
}
ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool propertiesRead;
};

bool PropertiesAcceptable(const uint8_t* properties)
{
    uint32_t dictionary = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) | (uint32_t(properties[3]) << 16) | (uint32_t(properties[4]) << 24);
    return properties[0] < 9 * 5 * 5 && dictionary <= LzmaDecompressor::kMaxDictionarySize;
}
}

bool LzmaDecompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) const
{
    if (*sourceSize < LZMA_PROPS_SIZE)
        return false;
    const uint8_t* input = static_cast<const uint8_t*>(source);
    if (!PropertiesAcceptable(input))
        return false;
    SizeT inputLength = static_cast<SizeT>(*sourceSize - LZMA_PROPS_SIZE);
    SizeT outputLength = static_cast<SizeT>(*destinationSize);
    ELzmaStatus status;
    SRes result = LzmaDecode(static_cast<Byte*>(destination), &outputLength, input + LZMA_PROPS_SIZE, &inputLength, input, LZMA_PROPS_SIZE,
                             LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = inputLength + LZMA_PROPS_SIZE;
    *destinationSize = outputLength;
    return true;
}

bool LzmaDecompressor::CreateStreamState(void** slot) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(*slot);
    if (!state)
    {
        state = new LzmaStreamState;
        *slot = state;
    }
    else if (state->propertiesRead)
        LzmaDec_Free(&state->decoder, &g_LzmaAllocator);
    state->propertiesRead = false;
    LzmaDec_Construct(&state->decoder);
    return true;
}

void LzmaDecompressor::DestroyStreamState(void* slot) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(slot);
    if (!state)
        return;
    if (state->propertiesRead)
        LzmaDec_Free(&state->decoder, &g_LzmaAllocator);
    delete state;
}

bool LzmaDecompressor::DecompressStream(void* slot, const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize,
                                        bool lastInput) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(slot);
    if (!state)
        return false;
    const uint8_t* input = static_cast<const uint8_t*>(source);
    uint64_t inputAvailable = *sourceSize;
    uint64_t consumed = 0;
    if (!state->propertiesRead)
    {
        if (inputAvailable < LZMA_PROPS_SIZE || !PropertiesAcceptable(input))
            return false;
        if (LzmaDec_Allocate(&state->decoder, input, LZMA_PROPS_SIZE, &g_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&state->decoder);
        state->propertiesRead = true;
        consumed = LZMA_PROPS_SIZE;
    }
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint64_t produced = 0;
    while (produced < *destinationSize)
    {
        SizeT outLength = static_cast<SizeT>(*destinationSize - produced);
        SizeT inLength = static_cast<SizeT>(inputAvailable - consumed);
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToBuf(&state->decoder, output + produced, &outLength, input + consumed, &inLength,
                                          lastInput ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (result != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        if (inLength == 0 && outLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
