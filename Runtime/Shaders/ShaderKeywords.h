#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

// 320 keyword bits: 0-255 global keywords, 256-319 a shader's local ones.
class ShaderKeywordSet
{
public:
    enum { kWordCount = 5, kBitCount = 320 };

    void Enable(int index) { if (IsValid(index)) m_Bits[index / 64] |= Bit(index); }
    void Disable(int index) { if (IsValid(index)) m_Bits[index / 64] &= ~Bit(index); }
    bool IsEnabled(int index) const { return IsValid(index) && (m_Bits[index / 64] & Bit(index)) != 0; }
    void Reset() { for (uint64_t& w : m_Bits) w = 0; }
    bool IsEmpty() const { for (uint64_t w : m_Bits) if (w) return false; return true; }
    void Or(const ShaderKeywordSet& o) { for (int i = 0; i < kWordCount; ++i) m_Bits[i] |= o.m_Bits[i]; }
    bool operator==(const ShaderKeywordSet& o) const { for (int i = 0; i < kWordCount; ++i) if (m_Bits[i] != o.m_Bits[i]) return false; return true; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }
    uint64_t GetWord(int i) const { return m_Bits[i]; }

    // Indices of the set bits in ascending order.
    std::vector<int> GetEnabledIndices() const;

    // Name-based operations, resolved through a shader's keyword space (a
    // name no map knows becomes a new global keyword). Enable and Disable
    // answer 1 when the bit changed, else 0.
    static int EnableByName(const class ShaderLocalKeywordSpace& space, ShaderKeywordSet& set, const char* name);
    static int DisableByName(const class ShaderLocalKeywordSpace& space, ShaderKeywordSet& set, const char* name);
    static bool IsEnabledByName(const class ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set, const char* name);
    // Clears the set, then enables every word of text (words are separated
    // by single spaces; other white space is part of a word).
    static void FromString(const class ShaderLocalKeywordSpace& space, const char* text, ShaderKeywordSet& set);
    // Names of the set bits, sorted byte-wise.
    static void GetNames(const class ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set, std::vector<core::string>& names);
    static void GetGlobalAndLocalNames(const class ShaderKeywordMap& globalMap, const class ShaderKeywordMap& localMap, const ShaderKeywordSet& set,
                                       std::vector<core::string>& globalNames, std::vector<core::string>& localNames);

private:
    static bool IsValid(int index) { return index >= 0 && index < kBitCount; }
    static uint64_t Bit(int index) { return uint64_t(1) << (index % 64); }
    uint64_t m_Bits[kWordCount] = {};
};

enum ShaderKeywordType
{
    kKeywordTypeRequestCreate = 1,
    kKeywordTypeBuiltin = 2,
    kKeywordTypeBuiltinModule = 6,
    kKeywordTypeBuiltinFlagged = 10,
    kKeywordTypeCreated = 16,
};

// Name-to-index map of one index range [first, end).
class ShaderKeywordMap
{
public:
    ShaderKeywordMap(int first, int end);
    virtual ~ShaderKeywordMap();
    ShaderKeywordMap(const ShaderKeywordMap&) = delete;
    ShaderKeywordMap& operator=(const ShaderKeywordMap&) = delete;

    virtual int GetOrCreate(const char* name);
    // Index of name, creating it with the request type (1 gives type 16);
    // -1 when the range is full.
    virtual int Create(const char* name, int requestType);
    virtual int Find(const char* name) const;
    // Null when no entry has that index.
    virtual const char* GetName(int index) const;
    virtual int GetType(int index) const;
    virtual void SetCount(int count);

    int GetFirstIndex() const { return m_First; }
    int GetEndIndex() const { return m_End; }
    const ShaderKeywordSet& GetRangeMask() const { return m_RangeMask; }
    size_t GetCount() const { return m_Entries.size(); }

protected:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    struct Entry
    {
        int index;
        int type;
    };
    int CreateUnlocked(const char* name, int requestType);
    // The overflow message: capacity, name, then the names already held.
    core::string OverflowText(const char* format, const char* name) const;

    std::map<const char*, Entry, NameLess> m_Entries;
    ShaderKeywordSet m_RangeMask;
    int m_First;
    int m_End;
};

// The engine-wide map of global keywords (0-255), shared by all threads.
class alignas(64) ShaderGlobalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderGlobalKeywordMap() : ShaderKeywordMap(0, 256) {}
    int GetOrCreate(const char* name) override;
    int Create(const char* name, int requestType) override;
    int Find(const char* name) const override;
    const char* GetName(int index) const override;
    int GetType(int index) const override;
    void SetCount(int count) override;

private:
    alignas(64) mutable ReadWriteSpinLock m_Lock;
    char m_Pad[64 - sizeof(ReadWriteSpinLock)];
};

// A shader's own keywords (256-319); filled while the shader loads, read-only
// afterwards, so it has no lock.
class ShaderLocalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderLocalKeywordMap() : ShaderKeywordMap(256, 320) {}
    int GetOrCreate(const char* name) override;
    int Create(const char* name, int requestType) override;
};

// The keyword names a shader's materials resolve against.
class ShaderLocalKeywordSpace
{
public:
    explicit ShaderLocalKeywordSpace(ShaderKeywordMap* globalMap = nullptr);
    ShaderKeywordMap* m_GlobalMap;
    ShaderLocalKeywordMap m_LocalMap;

    // Local index when the shader has the name, else the (possibly new)
    // global one.
    int Resolve(const char* name) const;
    // Null (with an error) for an index that neither map names.
    const char* GetKeywordName(int index) const;
};

// The global map; created by the keyword system's start-up with the built-in
// keywords at indices 0-32.
ShaderKeywordMap& GetShaderGlobalKeywordMap();
void InitializeShaderKeywords();
void CleanupShaderKeywords();

enum
{
    kShaderKeywordInstancingOn = 25,
    kShaderKeywordProceduralInstancingOn = 26,
};
