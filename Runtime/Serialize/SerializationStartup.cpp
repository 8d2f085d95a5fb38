// Start-up and shutdown of the serialization statics: the type-tree cache
// first of all (order -999), the field-rename and converter tables at order 0.
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace
{
void InitializeTypeTreeCache(void*)
{
    TypeTreeCache::Initialize();
}
void CleanupTypeTreeCache(void*)
{
    TypeTreeCache::Cleanup();
}
void InitializeConversionTables(void*)
{
    RegisterBuiltinNameConversions();
}
void CleanupConversionTables(void*)
{
    TransferNameConversions::Get().Clear();
    ClearTypeConverters();
}

RuntimeInitializeAndCleanupHandle s_TypeTreeCacheRecord(&InitializeTypeTreeCache, &CleanupTypeTreeCache, -999);
RuntimeInitializeAndCleanupHandle s_ConversionTablesRecord(&InitializeConversionTables, &CleanupConversionTables, 0);
} // namespace
