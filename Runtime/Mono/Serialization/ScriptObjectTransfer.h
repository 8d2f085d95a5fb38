#pragma once
// The entry points through which engine objects with a script part (script
// components, scriptable objects) transfer the fields of their script instance.
#include <type_traits>

#include "Runtime/Mono/Serialization/SerializationCommands.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class PPtrRemapTransfer;
class SafeBinaryRead;

// The transfer kinds whose script fields run through command lists.
template<class TransferFunction>
inline constexpr bool kTransfersScriptFieldsByCommands =
    std::is_same_v<TransferFunction, BinaryReadTransfer> || std::is_same_v<TransferFunction, BinaryWriteTransfer> ||
    std::is_same_v<TransferFunction, TypeTreeTransfer> || std::is_same_v<TransferFunction, PPtrRemapTransfer> ||
    std::is_same_v<TransferFunction, SafeBinaryRead>;

void TransferScriptObject(BinaryReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** rememberedEntry = nullptr);
void TransferScriptObject(BinaryWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** rememberedEntry = nullptr);
void TransferScriptObject(TypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** rememberedEntry = nullptr);
// Engine-object references are reported to the transfer's functor and stored
// back as the object of the resulting id (changed only with write-back).
void TransferScriptObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** rememberedEntry = nullptr);
// Reads through the stored type tree: fields by name, numbers converted when
// stored under another number type, missing fields left as they are.
void TransferScriptObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          SerializationCache::CacheEntry** rememberedEntry = nullptr);

// Builds the engine kinds' traits records when missing (the script runtime's
// classes are loaded); dropped again by ForgetScriptTransferTraits.
void EnsureEngineScriptTransferTraits();
void ForgetScriptTransferTraits();
