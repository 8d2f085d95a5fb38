#include "Runtime/Scripting/ScriptingManagedProxySupport.h"

namespace
{
thread_local void* t_PairFirst = nullptr;
thread_local void* t_PairSecond = nullptr;
} // namespace

void ScriptingManagedProxySupport::RegisterProxy(const char* name, ScriptingProxyStep lookup, ScriptingProxyStep cleanup)
{
    m_Entries.push_back(Entry{name, lookup, cleanup});
}

void ScriptingManagedProxySupport::LookupAll()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (ScriptingProxyStep step = m_Entries[i].lookup)
            step();
}

void ScriptingManagedProxySupport::CleanupAll()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (ScriptingProxyStep step = m_Entries[i].cleanup)
            step();
}

ScriptingManagedProxySupport& GetScriptingManagedProxySupport()
{
    // Made on first use, so proxies registering at any point of start-up find it.
    static ScriptingManagedProxySupport* registry = new ScriptingManagedProxySupport();
    return *registry;
}

void SetScriptingThreadPair(void* first, void* second)
{
    t_PairFirst = first;
    t_PairSecond = second;
}

void GetScriptingThreadPair(void** first, void** second)
{
    *first = t_PairFirst;
    *second = t_PairSecond;
}
