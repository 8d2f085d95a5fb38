#pragma once
// The class-proxy registry: every generated class proxy registers its look-up
// and clean-up steps here once; the script manager runs them at every load and
// unload of the script assemblies.
#include <cstddef>
#include <vector>

typedef void (*ScriptingProxyStep)();

class ScriptingManagedProxySupport
{
public:
    struct Entry
    {
        const char* name;
        ScriptingProxyStep lookup;
        ScriptingProxyStep cleanup;
    };

    ScriptingManagedProxySupport() { m_Entries.reserve(128); }
    void RegisterProxy(const char* name, ScriptingProxyStep lookup, ScriptingProxyStep cleanup);
    // In registration order; null steps are skipped; the count is read afresh after each step.
    void LookupAll();
    void CleanupAll();
    size_t GetCount() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t i) const { return m_Entries[i]; }

private:
    std::vector<Entry> m_Entries;
};

ScriptingManagedProxySupport& GetScriptingManagedProxySupport();

// Two thread-local pointers that the serialization layer clears for the length
// of one of its scopes.
void SetScriptingThreadPair(void* first, void* second);
void GetScriptingThreadPair(void** first, void** second);
