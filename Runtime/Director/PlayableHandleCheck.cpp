#include "Runtime/Director/PlayableHandleCheck.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Director/DirectorScriptingClasses.h"
#include "Runtime/Director/Playable.h"

namespace
{
const char kInvalidMessage[] = "The Playable is invalid. It has either been Disposed or was never created.";
const char kNullMessage[] = "The Playable is null.";
} // namespace

bool PlayableHandleCheck::IsValidOrNull(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (handle.IsNull() || handle.IsValid())
        return true;
    if (exception != nullptr)
        *exception = Scripting::CreateArgumentException("%s", kInvalidMessage);
    return false;
}

bool PlayableHandleCheck::IsValidNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!IsValidOrNull(handle, exception))
        return false;
    if (handle.IsNull())
    {
        if (exception != nullptr)
            *exception = Scripting::CreateSystemException("System", "ArgumentNullException", "%s", kNullMessage);
        return false;
    }
    return true;
}

ScriptingObjectPtr PlayableHandleBindings::GetPlayableType(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!PlayableHandleCheck::IsValidNotNull(handle, exception))
        return nullptr;
    Playable* playable = handle.Resolve();
    if (playable == nullptr)
        return nullptr;
    ScriptingClassPtr klass = playable->GetScriptClass();
    return klass ? ScriptingClassGetSystemTypeObject(klass) : nullptr;
}

namespace
{
bool IsStopClass(ScriptingClassPtr klass)
{
    return klass == GetDirectorScriptingClass(kDirectorClassPlayableBehaviour) ||
           klass == GetDirectorScriptingClass(kDirectorClassScriptableObject);
}

ScriptingFieldPtr FindField(ScriptingClassPtr klass, const std::string& name)
{
    std::vector<ScriptingFieldPtr> fields;
    for (ScriptingClassPtr k = klass; k != nullptr && !IsStopClass(k); k = ScriptingClassGetParent(k))
    {
        fields.clear();
        ScriptingClassGetFields(k, fields);
        for (ScriptingFieldPtr f : fields)
            if ((ScriptingFieldGetFlags(f) & 0x10) == 0 && name == ScriptingFieldGetName(f))
                return f;
    }
    return nullptr;
}
} // namespace

bool BehaviourFieldBinding::Resolve(const char* path, ScriptingObjectPtr object, BehaviourFieldBinding& out)
{
    if (path == nullptr || object == nullptr)
        return false;
    std::vector<std::string> components;
    const char* start = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '.' || *p == '\0')
        {
            components.emplace_back(start, p);
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
    ScriptingClassPtr klass = ScriptingObjectGetClassFast(object);
    int64_t offset = 0;
    ScriptingTypePtr type = nullptr;
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (klass == nullptr)
            return false;
        ScriptingFieldPtr field = FindField(klass, components[i]);
        if (field == nullptr)
            return false;
        offset += ScriptingFieldGetOffset(field);
        // Offsets inside an embedded value count the object header it does not have.
        if (i > 0)
            offset -= 16;
        type = ScriptingFieldGetType(field);
        if (i + 1 < components.size())
        {
            // A further component must lie inside this field's own bytes: a
            // field of a reference type holds a pointer to another object,
            // and writing at an offset from here would hit the wrong memory.
            ScriptingClassPtr fieldClass = ScriptingTypeGetClassOrElementClass(type);
            if (fieldClass == nullptr || !ScriptingClassIsValueType(fieldClass))
                return false;
            klass = fieldClass;
        }
    }
    if (type == nullptr)
        return false;
    out.kind = ScriptingTypeGetKind(type);
    out.offset = static_cast<int32_t>(offset);
    out.flags = 0;
    return out.kind == 2 || out.kind == 12 || out.kind == 13;
}

void BehaviourFieldBinding::Write(const BehaviourFieldBinding& binding, ScriptingObjectPtr object, float value)
{
    if (object == nullptr)
        return;
    char* address = reinterpret_cast<char*>(object) + binding.offset;
    switch (binding.kind)
    {
        case 12: std::memcpy(address, &value, sizeof(float)); break;
        case 13:
        {
            const double d = value;
            std::memcpy(address, &d, sizeof(double));
            break;
        }
        case 2: *reinterpret_cast<uint8_t*>(address) = (value > 0.001f || value < -0.001f) ? 1 : 0; break;
        default: break;
    }
}
