#pragma once
// The boot configuration: the "boot.config" file of the bundle's "Data" folder
// followed by the command-line arguments, read once at start-up into one
// process-wide set of keys, each with a list of text values. Keys compare
// case-insensitively. Engine units read it through typed parameters declared
// once with a key and a default.

#include <cstddef>
#include <cstdint>

namespace BootConfig
{
class Data
{
public:
    Data() = default;
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    bool HasKey(const char* key) const;
    // Value number index of the key, or null.
    const char* GetValue(const char* key, size_t index = 0) const;
    size_t GetValueCount(const char* key) const;
    size_t GetKeyCount() const { return m_KeyCount; }
    const char* GetKey(size_t index) const;

    // Adds the key when new and appends the value (null adds the key only).
    void Append(const char* key, const char* value);
    // Adds the key when new, drops its values, then stores the value if not null.
    void Set(const char* key, const char* value);
    void Clear();

    // Clears the set and applies the arguments.
    void InitFromArgs(const char* const* argv, int argc);
    // Reads the file at the formatted path, parses it and applies the
    // arguments; false (nothing changed) when the file cannot be opened.
    bool InitFromFile(const char* const* argv, int argc, const char* pathFormat, ...) __attribute__((format(printf, 4, 5)));
    // Clears the set, parses the text, then applies the arguments.
    void InitFromText(const char* text, const char* const* argv, int argc);

private:
    struct Key
    {
        char* name;
        char** values;
        size_t valueCount;
        size_t valueCapacity;
    };
    Key* Find(const char* key, size_t length) const;
    Key* FindOrAdd(const char* key, size_t length);
    void AppendValue(Key* key, const char* value, size_t length);
    void ClearValues(Key* key);
    void ApplyArguments(const char* const* argv, int argc);

    Key* m_Keys = nullptr;
    size_t m_KeyCount = 0;
    size_t m_KeyCapacity = 0;
};

// The process-wide data set.
Data& GetGlobalConfig();

inline bool HasKey(const char* key) { return GetGlobalConfig().HasKey(key); }
inline const char* GetValue(const char* key, size_t index = 0) { return GetGlobalConfig().GetValue(key, index); }
inline void Append(const char* key, const char* value) { GetGlobalConfig().Append(key, value); }
inline void Set(const char* key, const char* value) { GetGlobalConfig().Set(key, value); }
inline void Clear() { GetGlobalConfig().Clear(); }
inline void InitFromArgs(const char* const* argv, int argc) { GetGlobalConfig().InitFromArgs(argv, argc); }

// Value parsers of the typed parameters (value number 0 of the key).
bool ParseBool(const char* value, bool defaultValue);
int32_t ParseInt32(const char* value, int32_t defaultValue);
uint32_t ParseUInt32(const char* value, uint32_t defaultValue);
uint64_t ParseUInt64(const char* value, uint64_t defaultValue);

template<typename T>
struct ParameterTraits;

template<>
struct ParameterTraits<bool>
{
    static bool Parse(const char* value, bool d) { return value ? ParseBool(value, d) : true; }
};
template<>
struct ParameterTraits<int32_t>
{
    static int32_t Parse(const char* value, int32_t d) { return value ? ParseInt32(value, d) : d; }
};
template<>
struct ParameterTraits<uint32_t>
{
    static uint32_t Parse(const char* value, uint32_t d) { return value ? ParseUInt32(value, d) : d; }
};
template<>
struct ParameterTraits<uint64_t>
{
    static uint64_t Parse(const char* value, uint64_t d) { return value ? ParseUInt64(value, d) : d; }
};
template<>
struct ParameterTraits<const char*>
{
    static const char* Parse(const char* value, const char*) { return value; }
};

// A typed parameter: the default when the key is absent, else value 0 parsed
// (see the traits for a key without a value).
template<typename T>
class Parameter
{
public:
    constexpr Parameter(const char* key, T defaultValue, Data* data = nullptr)
        : m_Data(data), m_Key(key), m_Default(defaultValue) {}

    T Get() const
    {
        const Data& data = m_Data ? *m_Data : GetGlobalConfig();
        if (!data.HasKey(m_Key))
            return m_Default;
        return ParameterTraits<T>::Parse(data.GetValue(m_Key, 0), m_Default);
    }
    T operator()() const { return Get(); }
    operator T() const { return Get(); }
    const char* GetKey() const { return m_Key; }
    T GetDefault() const { return m_Default; }

private:
    Data* m_Data;
    const char* m_Key;
    T m_Default;
};
} // namespace BootConfig

// The start-up sequence of the boot configuration: reads
// "<bundle>/Data/boot.config" with the arguments after the program path (on a
// missing file logs the warning "no boot config - using default values" and
// uses the arguments alone), then stores the command line (SetupArgv).
void InitializeBootConfigAndArguments(int argc, const char* const* argv, const char* bundlePath);
