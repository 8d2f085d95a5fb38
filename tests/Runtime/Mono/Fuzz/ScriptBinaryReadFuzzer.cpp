// Fuzz entry for reading a script object's fields from a binary stream: any
// bytes must read cleanly (counts bounded by the bytes left, no reads outside
// the buffer), and what was read must write out again.
#include <cstdint>
#include <cstring>

#include "FuzzScriptRecord.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned runs = 0;
    ScriptingClassPtr klass = StartFuzzScriptRuntime();
    ScriptingObjectPtr object = Scripting::NewObject(klass);

    dynamic_array<uint8_t> input;
    input.resize_uninitialized(size);
    if (size)
        std::memcpy(input.data(), data, size);
    {
        MemoryCacheReader cache(input);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(cache, 0, input.size());
        TransferScriptObject(read, object, klass);
        read.GetCachedReader().End();
    }
    dynamic_array<uint8_t> output;
    {
        MemoryCacheWriter cache(output);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(cache);
        TransferScriptObject(write, object, klass);
        write.GetCachedWriter().CompleteWriting();
    }
    if (++runs % 64 == 0)
        ScriptingGCCollect();
    return 0;
}
