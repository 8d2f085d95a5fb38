#pragma once
// A string argument of an internal call: holds the script string and converts
// it to a UTF-8 engine string on first use and only once (texts below 500
// characters through a stack buffer, longer ones through "TempAlloc"). A null
// string converts to ""; HasValue tells the calls that treat null apart. The
// converted text lives as long as the argument (the call's scope).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"

class ManagedStringArgument
{
public:
    explicit ManagedStringArgument(ScriptingStringPtr str) : m_String(str) {}
    ManagedStringArgument(const ManagedStringArgument&) = delete;
    ManagedStringArgument& operator=(const ManagedStringArgument&) = delete;

    bool HasValue() const { return m_String != nullptr; }
    const core::string& ToNative()
    {
        if (!m_Converted)
        {
            m_Native = Scripting::StringToCore(m_String);
            m_Converted = true;
        }
        return m_Native;
    }
    ScriptingStringPtr GetScriptingString() const { return m_String; }

private:
    ScriptingStringPtr m_String;
    core::string m_Native;
    bool m_Converted = false;
};
