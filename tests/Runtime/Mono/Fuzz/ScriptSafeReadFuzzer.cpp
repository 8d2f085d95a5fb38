// Fuzz entry for reading a script object's fields through a stored type tree:
// the tree is the one the class declares, the object data is arbitrary bytes.
// Counts must stay bounded by the object's bytes and nothing may be read
// outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzScriptRecord.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

namespace
{
// The script object's fields inside the stored root node.
struct Root
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& t) { TransferScriptObject(t, object, klass); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned runs = 0;
    static TypeTree* tree = nullptr;
    ScriptingClassPtr klass = StartFuzzScriptRuntime();
    if (tree == nullptr)
    {
        Root root{Scripting::NewObject(klass), klass};
        tree = new TypeTree();
        TypeTreeTransfer declare(*tree, 0, root.object, size_t(ScriptingClassGetInstanceSize(klass)));
        declare.Transfer(root, "Base");
        std::atexit([] { delete tree; });
    }
    Root root{Scripting::NewObject(klass), klass};

    dynamic_array<uint8_t> input;
    input.resize_uninitialized(size);
    if (size)
        std::memcpy(input.data(), data, size);
    MemoryCacheReader cache(input);
    SafeBinaryRead reader;
    reader.InitRead(tree->Root(), 0, input.size(), 0).InitRead(cache, 0, input.size());
    reader.Transfer(root, "Base");
    reader.GetCachedReader().End();
    if (++runs % 64 == 0)
        ScriptingGCCollect();
    return 0;
}
