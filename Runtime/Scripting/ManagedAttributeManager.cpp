#include "Runtime/Scripting/ManagedAttributeManager.h"

#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
template<class T>
T ReadField(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    T value{};
    if (object && field)
        std::memcpy(&value, reinterpret_cast<const char*>(object) + ScriptingFieldGetOffset(field), sizeof(T));
    return value;
}
} // namespace

void AttributeFilter::ResolveUsage(int index)
{
    const CommonScriptingClasses& common = GetScriptingCommonClasses();
    ScriptingClassPtr attributeClass = attributeClasses[index];
    AttributeUsage& usage = usages[index];
    ScriptingClassPtr usageClass = common.attributeUsage;
    if (attributeClass == usageClass)
    {
        usage = AttributeUsage{false, true, 4};
        return;
    }
    ScriptingFieldPtr target = usageClass ? ScriptingClassGetField(usageClass, "m_attributeTarget") : nullptr;
    ScriptingFieldPtr inherited = nullptr;
    ScriptingFieldPtr allowMultiple = nullptr;
    if (target)
    {
        inherited = ScriptingClassGetField(usageClass, "m_inherited");
        allowMultiple = ScriptingClassGetField(usageClass, "m_allowMultiple");
    }
    else if (usageClass)
    {
        target = ScriptingClassGetField(usageClass, "valid_on");
        inherited = ScriptingClassGetField(usageClass, "inherited");
        allowMultiple = ScriptingClassGetField(usageClass, "allow_multiple");
    }
    bool found = false;
    for (ScriptingClassPtr c = attributeClass; c != nullptr && c != common.attribute; c = ScriptingClassGetParent(c))
    {
        ScriptingAttributeInfo info = ScriptingAttributesFromClass(c);
        if (usageClass && ScriptingAttributesHas(info, usageClass))
        {
            ScriptingObjectPtr declared = ScriptingAttributesGet(info, usageClass);
            usage.allowMultiple = ReadField<uint8_t>(declared, allowMultiple) != 0;
            usage.inherited = ReadField<uint8_t>(declared, inherited) != 0;
            usage.validOn = ReadField<int32_t>(declared, target);
            ScriptingAttributesFree(info);
            found = true;
            break;
        }
        ScriptingAttributesFree(info);
    }
    if (!found && usage.validOn == 0)
        usage = AttributeUsage{false, true, -1};
}

AttributeSearch::AttributeSearch(ScriptingClassPtr klass, const AttributeFilter& filter)
    : m_Class(klass)
    , m_Filter(filter)
    , m_EffectiveFlags(filter.searchFlags)
{
    bool onType = false;
    bool onMethod = false;
    for (uint32_t i = 0; i < filter.attributeCount; ++i)
    {
        onType |= (filter.usages[i].validOn & 0x41C) != 0;
        onMethod |= (filter.usages[i].validOn & 0x60) != 0;
    }
    if (!onType)
        m_EffectiveFlags &= ~static_cast<uint32_t>(AttributeFilter::kSearchClasses);
    if (!onMethod)
        m_EffectiveFlags &= ~static_cast<uint32_t>(AttributeFilter::kSearchMethods);
    m_FetchedLists.reserve(16);
}

AttributeSearch::~AttributeSearch()
{
    DropMatch();
    for (ScriptingAttributeInfo info : m_FetchedLists)
        ScriptingAttributesFree(info);
}

void AttributeSearch::DropMatch()
{
    m_MatchObjects.Release();
    m_ObjectsBuilt = false;
    m_MatchedClass = nullptr;
    m_MatchedList = -1;
}

AttributeSearch* AttributeSearch::Next()
{
    DropMatch();
    if (!(m_EffectiveFlags & AttributeFilter::kSearchClasses) || m_Class == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = GetScriptingCommonClasses();
    ScriptingAttributeInfo own = ScriptingAttributesFromClass(m_Class);
    m_FetchedLists.push_back(own);
    while (m_NextIndex < m_Filter.attributeCount)
    {
        const uint32_t index = m_NextIndex++;
        ScriptingClassPtr attributeClass = m_Filter.attributeClasses[index];
        if (m_Filter.usages[index].inherited)
        {
            for (ScriptingClassPtr c = m_Class; c != nullptr && c != common.systemObject && c != common.valueType;
                 c = ScriptingClassGetParent(c))
            {
                ScriptingAttributeInfo list = ScriptingAttributesFromClass(c);
                m_FetchedLists.push_back(list);
                if (ScriptingAttributesHas(list, attributeClass))
                {
                    m_MatchedClass = attributeClass;
                    m_MatchedList = list;
                    return this;
                }
            }
        }
        else if (ScriptingAttributesHas(own, attributeClass))
        {
            m_MatchedClass = attributeClass;
            m_MatchedList = own;
            return this;
        }
    }
    return nullptr;
}

void AttributeSearch::EnsureObjects()
{
    if (m_ObjectsBuilt || m_MatchedClass == nullptr)
        return;
    m_ObjectsBuilt = true;
    m_MatchObjects.AcquireStrong(ScriptingAttributesConstruct(m_MatchedList));
}

ScriptingObjectPtr AttributeSearch::GetMatch(int n)
{
    EnsureObjects();
    auto* objects = static_cast<ScriptingArrayPtr>(m_MatchObjects.Resolve());
    const uint32_t count = ScriptingArrayLengthU32(objects);
    int seen = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(objects, static_cast<int32_t>(i));
        if (element && ScriptingClassHasParent(ScriptingObjectGetClassFast(element), m_MatchedClass))
        {
            if (seen == n)
                return element;
            ++seen;
        }
    }
    return nullptr;
}

int AttributeSearch::MatchCount()
{
    int count = 0;
    while (GetMatch(count) != nullptr)
        ++count;
    return count;
}

int32_t AttributeSearch::GetMatchIntField(ScriptingFieldPtr field, int n)
{
    return ReadField<int32_t>(GetMatch(n), field);
}

ScriptingObjectPtr AttributeSearch::GetMatchObjectField(ScriptingFieldPtr field, int n)
{
    return ReadField<ScriptingObjectPtr>(GetMatch(n), field);
}

// ---------------------------------------------------------------------------

void ManagedAttributeManager::GetRequiredComponentClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    out.clear();
    out.shrink_to_fit();
    auto cached = m_RequiredComponents.find(klass);
    if (cached != m_RequiredComponents.end())
    {
        out = cached->second;
        return;
    }
    ScriptingClassPtr require = GetCoreScriptingClasses()->requireComponent;
    if (require != nullptr)
    {
        ScriptingFieldPtr fields[3] = {ScriptingClassGetField(require, "m_Type0"), ScriptingClassGetField(require, "m_Type1"),
            ScriptingClassGetField(require, "m_Type2")};
        AttributeFilter filter;
        filter.attributeClasses[0] = require;
        filter.attributeCount = 1;
        filter.ResolveUsage(0);
        for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
        {
            AttributeSearch search(c, filter);
            while (search.Next())
            {
                const int count = search.MatchCount();
                for (int n = 0; n < count; ++n)
                    for (ScriptingFieldPtr field : fields)
                        if (ScriptingClassPtr required = ScriptingClassFromSystemType(search.GetMatchObjectField(field, n)))
                            out.push_back(required);
            }
        }
    }
    m_RequiredComponents[klass] = out;
}

ScriptingClassPtr ManagedAttributeManager::FindDisallowMultipleClass(ScriptingClassPtr klass)
{
    auto cached = m_DisallowMultiple.find(klass);
    if (cached != m_DisallowMultiple.end())
        return cached->second;
    ScriptingClassPtr answer = nullptr;
    ScriptingClassPtr disallow = GetCoreScriptingClasses()->disallowMultipleComponent;
    if (disallow != nullptr)
    {
        AttributeFilter filter;
        filter.attributeClasses[0] = disallow;
        filter.attributeCount = 1;
        filter.ResolveUsage(0);
        for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
        {
            AttributeSearch search(c, filter);
            if (search.Next())
                answer = c;
        }
    }
    m_DisallowMultiple[klass] = answer;
    return answer;
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    auto cached = m_ExecutionOrder.find(klass);
    if (cached != m_ExecutionOrder.end())
        return cached->second;
    int32_t order = 0;
    ScriptingClassPtr attribute = GetCoreScriptingClasses()->defaultExecutionOrder;
    if (attribute != nullptr)
    {
        ScriptingFieldPtr field = ScriptingClassGetField(attribute, "m_Order");
        AttributeFilter filter;
        filter.attributeClasses[0] = attribute;
        filter.attributeCount = 1;
        filter.ResolveUsage(0);
        AttributeSearch search(klass, filter);
        if (search.Next() && search.MatchCount() != 0)
            order = search.GetMatchIntField(field, 0);
    }
    m_ExecutionOrder[klass] = order;
    return order;
}

void ManagedAttributeManager::ClearCaches()
{
    m_RequiredComponents.clear();
    m_DisallowMultiple.clear();
    m_ExecutionOrder.clear();
}

namespace
{
void ClearManagedAttributeCaches()
{
    GetManagedAttributeManager().ClearCaches();
}
} // namespace

ManagedAttributeManager& GetManagedAttributeManager()
{
    static ManagedAttributeManager* manager = [] {
        // Emptied with the other caches keyed by script classes.
        GetGlobalCallbacks().beforeScriptDomainTeardown.Register(&ClearManagedAttributeCaches);
        return new ManagedAttributeManager();
    }();
    return *manager;
}
