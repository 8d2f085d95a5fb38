#include "Game/Util/GameUtil.h"

#include <cstring>
#include <unordered_map>

namespace game {
namespace {

namespace sr = scriptruntime;

class Cloner {
public:
    sr::Object* Copy(sr::Object* source)
    {
        if (source == nullptr)
            return nullptr;
        if (auto found = copies_.find(source); found != copies_.end())
            return found->second;
        sr::Class* klass = source->klass;
        if (klass->name == "String" && klass->nameSpace == "System")
            return source;
        if (klass->rank > 0)
            return CopyArray(static_cast<sr::Array*>(source));
        if (!klass->valueType && (klass->flags & sr::kTypeAttrSerializable) == 0)
            throw SerializationError("type " + klass->nameSpace + "." + klass->name + " is not marked serializable");
        sr::Object* copy = sr::NewObject(klass);
        copies_.emplace(source, copy);
        CopyBytes(copy, source, klass);
        return copy;
    }

private:
    // The instance bytes after the header, then every reference slot copied
    // in turn and the fields that are not serialized set back to defaults.
    // Offsets count from the start of a boxed object: for array elements `to`
    // and `from` stand one header before the element.
    void CopyBytes(void* to, const void* from, sr::Class* klass)
    {
        const size_t size = size_t(klass->instanceSize) - sr::kObjectHeaderSize;
        std::memcpy(static_cast<char*>(to) + sr::kObjectHeaderSize,
                    static_cast<const char*>(from) + sr::kObjectHeaderSize, size);
        for (int32_t offset : klass->referenceOffsets)
        {
            char* slot = static_cast<char*>(to) + offset;
            sr::WriteBarrier(slot, Copy(*reinterpret_cast<sr::Object**>(slot)));
        }
        for (sr::Class* k = klass; k != nullptr; k = k->parent)
            for (const sr::Field* field : k->fields)
            {
                if ((field->flags & sr::kFieldAttrStatic) != 0 || (field->flags & sr::kFieldAttrNotSerialized) == 0)
                    continue;
                char* at = static_cast<char*>(to) + field->offset;
                const size_t bytes = sr::TypeIsReference(field->type)
                                         ? sizeof(sr::Object*)
                                         : size_t(sr::ClassArrayElementSize(sr::TypeGetClass(&field->type)));
                std::memset(at, 0, bytes);
            }
    }

    sr::Object* CopyArray(sr::Array* source)
    {
        sr::Class* element = source->klass->elementClass;
        const uintptr_t length = uint32_t(source->maxLength);
        sr::Array* copy = sr::NewArray(element, length);
        copies_.emplace(source, copy);
        const size_t elementSize = size_t(sr::ClassArrayElementSize(element));
        auto* from = static_cast<char*>(sr::ArrayElements(source));
        auto* to = static_cast<char*>(sr::ArrayElements(copy));
        if (!element->valueType)
        {
            for (uintptr_t i = 0; i < length; ++i)
                sr::WriteBarrier(to + i * elementSize, Copy(*reinterpret_cast<sr::Object**>(from + i * elementSize)));
            return copy;
        }
        // Value-type elements: their bytes, with any references inside copied too.
        for (uintptr_t i = 0; i < length; ++i)
        {
            if (element->referenceOffsets.empty())
                std::memcpy(to + i * elementSize, from + i * elementSize, elementSize);
            else
                CopyBytes(to + i * elementSize - sr::kObjectHeaderSize, from + i * elementSize - sr::kObjectHeaderSize,
                          element);
        }
        return copy;
    }

    std::unordered_map<sr::Object*, sr::Object*> copies_;
};

} // namespace

scriptruntime::Object* GameUtil::CloneObject(scriptruntime::Object* source)
{
    if (source == nullptr)
        throw std::invalid_argument("GameUtil.Clone of null");
    if (!source->klass->valueType && source->klass->rank == 0 &&
        (source->klass->flags & scriptruntime::kTypeAttrSerializable) == 0)
        return nullptr;
    Cloner cloner;
    return cloner.Copy(source);
}

const scriptruntime::Field* GameUtil::FindEnumMember(scriptruntime::Class* enumClass, const std::string& name)
{
    if (enumClass == nullptr || !enumClass->isEnum)
        return nullptr;
    for (const scriptruntime::Field* field : enumClass->fields)
        if ((field->flags & scriptruntime::kFieldAttrStatic) != 0 && field->name == name)
            return field;
    return nullptr;
}

} // namespace game
