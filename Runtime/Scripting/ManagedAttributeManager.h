#pragma once
// Per script class answers to three attribute questions: the components a
// class requires ("RequireComponent"), whether it forbids a second instance on
// one object ("DisallowMultipleComponent"), and its default execution order
// ("DefaultExecutionOrder"), honouring each attribute's usage declaration.
// Answers are cached per class until the script classes are dropped.
#include <map>
#include <vector>

#include "Runtime/Scripting/ScriptingApi.h"

struct AttributeUsage
{
    bool allowMultiple = false;
    bool inherited = false;
    int32_t validOn = 0;
};

struct AttributeFilter
{
    enum { kMaxAttributeClasses = 16 };
    enum { kSearchClasses = 1, kSearchMethods = 2 };

    uint32_t searchFlags = kSearchClasses;
    uint32_t attributeCount = 0;
    ScriptingClassPtr attributeClasses[kMaxAttributeClasses] = {};
    AttributeUsage usages[kMaxAttributeClasses];

    void ResolveUsage(int index);
};

class AttributeSearch
{
public:
    AttributeSearch(ScriptingClassPtr klass, const AttributeFilter& filter);
    ~AttributeSearch();
    AttributeSearch(const AttributeSearch&) = delete;
    AttributeSearch& operator=(const AttributeSearch&) = delete;

    // This search when a match is found, null when the search is over.
    AttributeSearch* Next();
    int MatchCount();
    ScriptingObjectPtr GetMatch(int n);
    int32_t GetMatchIntField(ScriptingFieldPtr field, int n);
    ScriptingObjectPtr GetMatchObjectField(ScriptingFieldPtr field, int n);
    ScriptingClassPtr GetMatchedAttributeClass() const { return m_MatchedClass; }

private:
    void DropMatch();
    void EnsureObjects();

    ScriptingClassPtr m_Class;
    const AttributeFilter& m_Filter;
    uint32_t m_EffectiveFlags;
    uint32_t m_NextIndex = 0;
    std::vector<ScriptingAttributeInfo> m_FetchedLists;
    ScriptingClassPtr m_MatchedClass = nullptr;
    ScriptingAttributeInfo m_MatchedList = -1;
    ScriptingGCHandle m_MatchObjects;
    bool m_ObjectsBuilt = false;
};

class ManagedAttributeManager
{
public:
    void GetRequiredComponentClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
    ScriptingClassPtr FindDisallowMultipleClass(ScriptingClassPtr klass);
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);
    void ClearCaches();

private:
    std::map<ScriptingClassPtr, std::vector<ScriptingClassPtr>> m_RequiredComponents;
    std::map<ScriptingClassPtr, ScriptingClassPtr> m_DisallowMultiple;
    std::map<ScriptingClassPtr, int32_t> m_ExecutionOrder;
};

ManagedAttributeManager& GetManagedAttributeManager();
