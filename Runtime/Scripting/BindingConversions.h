#pragma once
// Conversions that the internal calls of every engine module share. The
// checked native object of a script object is ScriptingObjectGetCachedPtrOrThrow
// (ScriptingApi.h); here are the two array conversions. Both run on the thread
// of the calling script code and keep no state.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Type;

namespace Scripting
{
// A new script array of the script class that the script manager maps to
// `nativeType` (AssetBundle, Object, ...), element i the wrapper of object i
// (a null object stays null). The array only refers to the objects' own
// wrappers: it owns no native object and keeps none alive. Null when no script
// class stands for the type (no script manager, or the class is not loaded).
ScriptingArrayPtr NewWrapperArray(const dynamic_array<::Object*>& objects, const ::Type* nativeType);
} // namespace Scripting

// The bytes of a script byte array argument (one-byte elements), borrowed for
// the one internal call: the dynamic_array points into the script array's
// storage, copies nothing and frees nothing. The view pins the array with a
// GC handle for as long as it lives, so neither a collection nor the caller
// letting go can free the storage under it; it can be neither copied nor
// moved, and what code takes from it is either the view itself (by const
// reference) or a copy that owns its bytes. A null or empty array gives an
// empty view.
class ScriptingByteArrayView
{
public:
    explicit ScriptingByteArrayView(ScriptingArrayPtr array);
    ~ScriptingByteArrayView();
    ScriptingByteArrayView(const ScriptingByteArrayView&) = delete;
    ScriptingByteArrayView& operator=(const ScriptingByteArrayView&) = delete;

    const dynamic_array<uint8_t>& Get() const { return m_Bytes; }
    const uint8_t* data() const { return m_Bytes.data(); }
    size_t size() const { return m_Bytes.size(); }
    bool empty() const { return m_Bytes.empty(); }

private:
    ScriptingGCHandle m_Pin;
    dynamic_array<uint8_t> m_Bytes;
};
