#include "Runtime/AssetBundles/ScriptManagedStream.h"

#include <cstring>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
class ScriptStream : public IManagedStream
{
public:
    explicit ScriptStream(ScriptingObjectPtr stream)
    {
        m_Stream.AcquireStrong(stream);
        m_Domain = Scripting::GetCurrentDomain();
        ScriptingClassPtr klass = ScriptingObjectGetClassFast(stream);
        m_Read = Scripting::GetMethodByName(klass, "Read", 3);
        m_Seek = Scripting::GetMethodByName(klass, "Seek", 2);
        m_Length = Scripting::GetMethodByName(klass, "get_Length", 0);
    }
    ~ScriptStream() override { Release(); }

    bool IsValid() override { return m_Stream.HasTarget(); }
    bool HasReadMethod() override { return m_Read != nullptr; }
    bool HasSeekMethod() override { return m_Seek != nullptr; }
    bool HasSizeMethod() override { return m_Length != nullptr; }

    uint8_t* CreateBuffer(int32_t size) override
    {
        ScriptingExecutionScope scope(m_Domain);
        ScriptingClassPtr byteClass = GetScriptingCommonClasses().byte;
        if (byteClass == nullptr)
            byteClass = scriptruntime::PrimitiveClass(scriptruntime::ElementType::U1);
        ScriptingArrayPtr buffer = Scripting::NewArray(byteClass, 1, size_t(size));
        if (buffer == nullptr)
            return nullptr;
        m_Buffer.Release();
        m_Buffer.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(buffer));
        return static_cast<uint8_t*>(ScriptingArrayElementAddress(buffer, 0, 1));
    }

    bool Read(int32_t count, int32_t* bytesRead) override
    {
        ScriptingExecutionScope scope(m_Domain);
        ScriptingArguments args;
        args.AddArray(reinterpret_cast<ScriptingArrayPtr>(m_Buffer.Resolve()));
        args.AddInt(0);
        args.AddInt(count);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Scripting::InvokeMethod(m_Read, m_Stream.Resolve(), args, &exception, false);
        if (exception != nullptr || result == nullptr)
            return false;
        std::memcpy(bytesRead, ScriptingObjectUnbox(result), sizeof(int32_t));
        return true;
    }

    bool Seek(int64_t offset, int32_t origin, int64_t* position) override
    {
        ScriptingExecutionScope scope(m_Domain);
        ScriptingArguments args;
        args.AddLong(offset);
        args.AddEnum(origin);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Scripting::InvokeMethod(m_Seek, m_Stream.Resolve(), args, &exception, false);
        if (exception != nullptr || result == nullptr)
            return false;
        std::memcpy(position, ScriptingObjectUnbox(result), sizeof(int64_t));
        return true;
    }

    bool GetSize(int64_t* size) override
    {
        ScriptingExecutionScope scope(m_Domain);
        ScriptingArguments args;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Scripting::InvokeMethod(m_Length, m_Stream.Resolve(), args, &exception, false);
        if (exception != nullptr || result == nullptr)
            return false;
        std::memcpy(size, ScriptingObjectUnbox(result), sizeof(int64_t));
        return true;
    }

    void Release() override
    {
        m_Buffer.Release();
        m_Stream.Release();
    }

private:
    ScriptingGCHandle m_Stream;
    ScriptingGCHandle m_Buffer;
    ScriptingDomainPtr m_Domain;
    ScriptingMethodPtr m_Read;
    ScriptingMethodPtr m_Seek;
    ScriptingMethodPtr m_Length;
};
} // namespace

IManagedStream* CreateScriptManagedStream(ScriptingObjectPtr stream)
{
    if (stream == nullptr)
        return nullptr;
    return new ScriptStream(stream);
}
