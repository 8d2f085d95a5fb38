#include "Runtime/Bootstrap/BootConfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Word.h"

// Keys and values live in blocks of the platform heap: the data set is filled
// before the memory manager's allocators are set up and outlives them.
namespace BootConfig
{
namespace
{
char* DuplicateText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        std::abort();
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

inline bool IsLineEnd(char c)
{
    return c == 0 || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool IsWhite(char c) { return IsBlank(c) || (c != 0 && IsLineEnd(c)); }

void* GrowArray(void* block, size_t* capacity, size_t elementSize)
{
    size_t newCapacity = *capacity ? *capacity * 2 : 8;
    void* grown = std::realloc(block, newCapacity * elementSize);
    if (!grown)
        std::abort();
    *capacity = newCapacity;
    return grown;
}
} // namespace

Data::~Data()
{
    Clear();
}

Data::Key* Data::Find(const char* key, size_t length) const
{
    for (size_t i = 0; i < m_KeyCount; ++i)
    {
        const char* name = m_Keys[i].name;
        if (std::strlen(name) == length && StrNICmp(name, key, length) == 0)
            return &m_Keys[i];
    }
    return nullptr;
}

Data::Key* Data::FindOrAdd(const char* key, size_t length)
{
    if (Key* existing = Find(key, length))
        return existing;
    if (m_KeyCount == m_KeyCapacity)
        m_Keys = static_cast<Key*>(GrowArray(m_Keys, &m_KeyCapacity, sizeof(Key)));
    Key& k = m_Keys[m_KeyCount++];
    k.name = DuplicateText(key, length);
    k.values = nullptr;
    k.valueCount = 0;
    k.valueCapacity = 0;
    return &k;
}

void Data::AppendValue(Key* key, const char* value, size_t length)
{
    if (key->valueCount == key->valueCapacity)
        key->values = static_cast<char**>(GrowArray(key->values, &key->valueCapacity, sizeof(char*)));
    key->values[key->valueCount++] = DuplicateText(value, length);
}

void Data::ClearValues(Key* key)
{
    for (size_t i = 0; i < key->valueCount; ++i)
        std::free(key->values[i]);
    key->valueCount = 0;
}

bool Data::HasKey(const char* key) const
{
    return key && Find(key, std::strlen(key)) != nullptr;
}

const char* Data::GetValue(const char* key, size_t index) const
{
    if (!key)
        return nullptr;
    const Key* k = Find(key, std::strlen(key));
    if (!k || index >= k->valueCount)
        return nullptr;
    return k->values[index];
}

size_t Data::GetValueCount(const char* key) const
{
    const Key* k = key ? Find(key, std::strlen(key)) : nullptr;
    return k ? k->valueCount : 0;
}

const char* Data::GetKey(size_t index) const
{
    return index < m_KeyCount ? m_Keys[index].name : nullptr;
}

void Data::Append(const char* key, const char* value)
{
    Key* k = FindOrAdd(key, std::strlen(key));
    if (value)
        AppendValue(k, value, std::strlen(value));
}

void Data::Set(const char* key, const char* value)
{
    Key* k = FindOrAdd(key, std::strlen(key));
    ClearValues(k);
    if (value)
        AppendValue(k, value, std::strlen(value));
}

void Data::Clear()
{
    for (size_t i = 0; i < m_KeyCount; ++i)
    {
        ClearValues(&m_Keys[i]);
        std::free(m_Keys[i].values);
        std::free(m_Keys[i].name);
    }
    std::free(m_Keys);
    m_Keys = nullptr;
    m_KeyCount = 0;
    m_KeyCapacity = 0;
}

void Data::ApplyArguments(const char* const* argv, int argc)
{
    const char* currentKey = "";
    for (int i = 0; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (arg == nullptr)
            continue;
        if (IsSwitchArgument(arg))
        {
            currentKey = arg + 1;
            Set(currentKey, nullptr);
        }
        else
        {
            Append(currentKey, arg);
        }
    }
}

void Data::InitFromArgs(const char* const* argv, int argc)
{
    Clear();
    ApplyArguments(argv, argc);
}

void Data::InitFromText(const char* text, const char* const* argv, int argc)
{
    Clear();
    const char* p = text;
    for (;;)
    {
        while (IsWhite(*p))
            ++p;
        if (*p == 0)
            break;

        const char* keyStart = p;
        while (*p != '=' && !IsLineEnd(*p))
            ++p;
        const char* keyEnd = p;
        while (keyEnd > keyStart && IsBlank(keyEnd[-1]))
            --keyEnd;

        if (*p == 0)
        {
            if (keyEnd != keyStart)
                FindOrAdd(keyStart, size_t(keyEnd - keyStart));
            break;
        }

        ++p; // the "=" or the line end that ended the key
        while (IsBlank(*p))
            ++p;
        const char* valueStart = p;
        while (!IsLineEnd(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > valueStart && IsBlank(valueEnd[-1]))
            --valueEnd;

        Key* key = FindOrAdd(keyStart, size_t(keyEnd - keyStart));
        AppendValue(key, valueStart, size_t(valueEnd - valueStart));

        if (*p == 0)
            break;
        ++p;
    }
    ApplyArguments(argv, argc);
}

bool Data::InitFromFile(const char* const* argv, int argc, const char* pathFormat, ...)
{
    char path[4096];
    va_list args;
    va_start(args, pathFormat);
    int n = vsnprintf(path, sizeof(path), pathFormat, args);
    va_end(args);
    if (n < 0 || size_t(n) >= sizeof(path))
        return false;

    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // A directory opens too on this platform: only a regular file is a config.
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
    {
        std::fclose(file);
        return false;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return false;
    }

    char stackBuffer[1999];
    char* buffer = stackBuffer;
    if (size_t(length) + 1 > sizeof(stackBuffer))
    {
        buffer = static_cast<char*>(MallocWithLabel(size_t(length) + 1, 16, kMemTempAlloc,
            kAllocateOptionReturnNullIfOutOfMemory, "./Runtime/Bootstrap/BootConfigData.cpp", __LINE__));
        if (!buffer)
        {
            std::fclose(file);
            return false;
        }
    }
    size_t read = std::fread(buffer, 1, size_t(length), file);
    buffer[read] = 0;
    std::fclose(file);

    InitFromText(buffer, argv, argc);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return true;
}

Data& GetGlobalConfig()
{
    // Never destroyed: the set is read until the process ends.
    static Data* data = new (std::malloc(sizeof(Data))) Data();
    return *data;
}

bool ParseBool(const char* value, bool defaultValue)
{
    if (value[0] == 0 || StrICmp(value, "true") == 0 || StrICmp(value, "yes") == 0 || StrICmp(value, "1") == 0 ||
        StrICmp(value, "on") == 0)
        return true;
    if (StrICmp(value, "false") == 0 || StrICmp(value, "no") == 0 || StrICmp(value, "0") == 0 || StrICmp(value, "off") == 0)
        return false;
    return defaultValue;
}

int32_t ParseInt32(const char* value, int32_t defaultValue)
{
    int v;
    return std::sscanf(value, "%d", &v) == 1 ? int32_t(v) : defaultValue;
}

uint32_t ParseUInt32(const char* value, uint32_t defaultValue)
{
    unsigned v;
    return std::sscanf(value, "%u", &v) == 1 ? uint32_t(v) : defaultValue;
}

uint64_t ParseUInt64(const char* value, uint64_t defaultValue)
{
    unsigned long long v;
    return std::sscanf(value, "%llu", &v) == 1 ? uint64_t(v) : defaultValue;
}
} // namespace BootConfig

void InitializeBootConfigAndArguments(int argc, const char* const* argv, const char* bundlePath)
{
    const char* const* rest = argc > 1 ? argv + 1 : nullptr;
    int restCount = argc > 1 ? argc - 1 : 0;
    BootConfig::Data& config = BootConfig::GetGlobalConfig();
    if (!config.InitFromFile(rest, restCount, "%s/%s/%s", bundlePath ? bundlePath : ".", "Data", "boot.config"))
    {
        DebugStringToFile("no boot config - using default values", "./Runtime/Bootstrap/BootConfigData.cpp", __LINE__,
            kScriptingWarning);
        config.InitFromArgs(rest, restCount);
    }
    SetupArgv(argc, argv);
}
