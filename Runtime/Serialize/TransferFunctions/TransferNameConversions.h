#pragma once
// Field renames: (class or type name, current field name) -> the old names
// under which older files stored the field.
#include <cstring>
#include <map>
#include <set>
#include <utility>

struct TransferNameCompare
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int c = std::strcmp(a.first, b.first);
        if (c != 0)
            return c < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

class TransferNameConversions
{
public:
    typedef std::set<const char*, TransferNameCompare> OldNames;
    typedef std::map<std::pair<const char*, const char*>, OldNames, TransferNameCompare> Table;

    explicit TransferNameConversions(bool copyNames = false) : m_CopyNames(copyNames) {}
    ~TransferNameConversions();
    TransferNameConversions(const TransferNameConversions&) = delete;
    TransferNameConversions& operator=(const TransferNameConversions&) = delete;

    // Adds `oldName` to the old names of (typeName, newName).
    void Register(const char* typeName, const char* oldName, const char* newName);
    const OldNames* Find(const char* typeName, const char* fieldName) const;
    static const OldNames* Find(const TransferNameConversions* table, const char* typeName, const char* fieldName)
    {
        return table ? table->Find(typeName, fieldName) : nullptr;
    }
    void Clear();

    // The global table (created on first use).
    static TransferNameConversions& Get();

private:
    Table m_Table;
    bool m_CopyNames;
};

// The renames of the engine's own classes.
void RegisterBuiltinNameConversions();
