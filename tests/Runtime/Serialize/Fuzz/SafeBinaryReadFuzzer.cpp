// Fuzz entry for reading a stream through a stored type tree: the input is a
// type-tree blob followed by object data. Any bytes must read or fail cleanly,
// without reads outside the buffers and without huge allocations. Built as a
// libFuzzer target when the compiler is clang; the test suite runs it over
// mutated inputs as well.
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
struct FuzzElement
{
    int32_t id = 0;
    core::string name;
    dynamic_array<float> values;
    static const char* GetTypeString() { return "FuzzElement"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(id, "id");
        t.Transfer(name, "name");
        t.Transfer(values, "values");
    }
};

struct FuzzRecord
{
    bool flag = false;
    int16_t small = 0;
    int32_t count = 0;
    double value = 0;
    int64_t big = 0;
    core::string text;
    dynamic_array<FuzzElement> elements;
    dynamic_array<uint8_t> bytes;
    PPtr<Object> reference;
    static const char* GetTypeString() { return "FuzzRecord"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(flag, "flag");
        t.Transfer(small, "small");
        t.Align();
        t.Transfer(count, "count");
        t.Transfer(value, "value");
        t.Transfer(big, "big");
        t.Transfer(text, "text");
        t.Transfer(elements, "elements");
        t.Transfer(bytes, "bytes");
        t.Align();
        t.Transfer(reference, "reference");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TypeTree tree;
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    if (!tree.ReadFromFile(cursor, end, 19, false) || tree.NodeCount() == 0)
        return 0;
    dynamic_array<uint8_t> objectData(kMemTempAlloc);
    for (const uint8_t* p = cursor; p < end; ++p)
        objectData.push_back(*p);
    for (uint32_t flags : {0u, uint32_t(kSwapEndianess)})
    {
        MemoryCacheReader cache(objectData);
        SafeBinaryRead reader;
        reader.InitRead(tree.Root(), 0, objectData.size(), flags).InitRead(cache, 0, objectData.size());
        FuzzRecord record;
        reader.Transfer(record, tree.Root().Name());
        reader.GetCachedReader().End();
    }
    return 0;
}

// The seed the tests mutate: FuzzRecord's own tree and one written record.
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

void BuildSafeBinaryReadFuzzSeed(dynamic_array<uint8_t>& seed)
{
    FuzzRecord record;
    record.flag = true;
    record.small = -3;
    record.count = 2;
    record.text = "seed text";
    FuzzElement e;
    e.id = 7;
    e.name = "element";
    e.values.push_back(1.5f);
    e.values.push_back(2.5f);
    record.elements.push_back(e);
    record.elements.push_back(e);
    record.bytes.push_back(1);
    TypeTree tree;
    TypeTreeTransfer tt(tree, 0, &record, sizeof(record));
    tt.Transfer(record, "Base");
    seed.clear();
    tree.WriteBlob(seed);
    dynamic_array<uint8_t> body;
    MemoryCacheWriter cache(body);
    BinaryWriteTransfer w;
    w.GetCachedWriter().InitWrite(cache);
    w.Transfer(record, "Base");
    w.GetCachedWriter().CompleteWriting();
    for (uint8_t b : body)
        seed.push_back(b);
}
