// Fuzz entry for opening a serialized file from bytes: any input must open or
// fail with a result, never read outside its buffers; opened files also read
// their objects. The fuzz target fuzz_serialized_file calls it; the test suite
// runs it over mutated files.
#include <cstdint>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
class FuzzSource : public MemoryCacheReader
{
public:
    FuzzSource(const uint8_t* data, size_t size) : MemoryCacheReader(m_Bytes), m_Bytes(kMemTempAlloc)
    {
        m_Bytes.assign(data, data + size);
    }

private:
    dynamic_array<uint8_t> m_Bytes;
};
} // namespace

int SerializedFileFuzzOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = QUELT_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->InitializeReadFromSource(new FuzzSource(data, size), core::string("fuzz"), nullptr, 0) == 0)
    {
        for (const ObjectEntry& e : file->GetObjects())
        {
            const Type* type = file->GetTypeOfObject(e.pathID);
            if (type == nullptr || type->factory == nullptr)
                continue;
            Object* object = Object::Produce(nullptr, type, 0, kMemBaseObject, kCreateObjectDefault);
            if (object)
            {
                file->ReadObject(e.pathID, 0, false, nullptr, nullptr, *object);
                Object::Delete(object);
            }
        }
    }
    file->Release();
    return 0;
}
