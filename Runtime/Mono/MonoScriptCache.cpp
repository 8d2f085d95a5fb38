#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <mutex>
#include <unordered_set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";
constexpr uint32_t kScriptErrorMode = 0x804;
constexpr uint32_t kDeprecationMode = 0x200;

ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);
ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);

struct CommonMethodEntry
{
    std::string name;
    MonoScriptMethodValidator validator;
};

CommonMethodEntry* CommonMethods()
{
    static CommonMethodEntry entries[kMethodCommonCount] = {
        {"Update", nullptr},
        {"LateUpdate", nullptr},
        {"FixedUpdate", nullptr},
        {"Awake", nullptr},
        {"__internalAwake", nullptr},
        {"Start", nullptr},
        {"Main", nullptr},
        {"OnRenderObject", nullptr},
        {"OnEnable", nullptr},
        {"OnEnableINTERNAL", nullptr},
        {"OnDisable", nullptr},
        {"OnDisableINTERNAL", nullptr},
        {"Start", nullptr},
        {"Main", nullptr},
        {"OnRenderImage", &ValidateOnRenderImage},
        {"OnDrawGizmos", nullptr},
        {"OnGUI", nullptr},
        {"OnValidate", nullptr},
        {"OnDestroy", nullptr},
        {"OnAudioFilterRead", &ValidateOnAudioFilterRead},
        {"OnDidApplyAnimationProperties", nullptr},
        {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr},
    };
    return entries;
}

int32_t ContextOf(MonoScript* script)
{
    return script ? script->GetInstanceID() : 0;
}

void LogScriptError(const core::string& text, MonoScript* script)
{
    DebugStringToFile(text, __FILE__, __LINE__, kScriptErrorMode, ContextOf(script));
}

ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
{
    ScriptingClassPtr renderTexture = FindScriptingClass(kCoreModule, "QueltEngine", "RenderTexture");
    const ScriptingClassPtr expected[2] = {renderTexture, renderTexture};
    return MonoScriptCache::CheckParameters(method, klass, expected, 2, script) ? method : nullptr;
}

ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
{
    const CommonScriptingClasses& common = GetScriptingCommonClasses();
    ScriptingClassPtr floatArray = common.floatSingleArray ? common.floatSingleArray
                                                           : ScriptingArrayClassOf(GetCorlibScriptingClass("System", "Single"), 1);
    const ScriptingClassPtr expected[2] = {floatArray, common.int32 ? common.int32 : GetCorlibScriptingClass("System", "Int32")};
    return MonoScriptCache::CheckParameters(method, klass, expected, 2, script) ? method : nullptr;
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr iEnumerator = GetCorlibScriptingClass("System.Collections", "IEnumerator");
    ScriptingTypePtr ret = ScriptingMethodGetReturnType(method);
    return ret != nullptr && iEnumerator != nullptr && ScriptingTypeGetClassOrElementClass(ret) == iEnumerator;
}

// Checks a message method's parameters; logs and rejects a wrong signature.
bool CheckMessageMethod(const MessageIdentifier& message, ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
{
    if (std::strcmp(message.messageName, "OnLevelWasLoaded") == 0)
    {
        core::string warning = Format("%s was found on %s\n%s", message.messageName, ScriptingClassGetName(klass),
            "This message has been deprecated and will be removed in a later version of Quelt.\n"
            "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
        DebugStringToFile(warning, __FILE__, __LINE__, kDeprecationMode, ContextOf(script));
    }
    const std::string prefix = std::string("Script error: ") + message.messageName + "\n";
    const std::string suffix = "The message will be ignored.";
    auto reject = [&](const std::string& middle) {
        LogScriptError(core::string((prefix + middle + suffix).c_str()), script);
        return false;
    };

    const int count = ScriptingMethodGetParameterCount(method);
    if (count > 1)
        return reject("The message must have 0 or 1 parameters.\n");
    if (count == 0)
        return true;
    if (message.parameterType == nullptr && message.scriptParameterClass == nullptr)
        return reject("The message may not have any parameters.\n");

    ScriptingTypePtr paramType = ScriptingMethodGetParameterType(method, 0);
    ScriptingClassPtr paramClass = ScriptingTypeGetClassOrElementClass(paramType);
    if (message.scriptParameterClass != nullptr && paramClass != nullptr &&
        paramClass == FindScriptingClass("QueltEngine.dll", "QueltEngine", message.scriptParameterClass))
        return true;
    if (paramClass != nullptr && paramClass == GetCorlibScriptingClass("System", "Object"))
        return true;
    const char* typeName = message.parameterType ? message.parameterType->className
                                                 : (message.scriptParameterClass ? message.scriptParameterClass : "");
    if (ScriptingTypeIsByRef(paramType))
        return reject(std::string(ScriptingTypeIsOutParameter(paramType) ? "out" : "ref") + " keyword is not allowed in " + typeName +
                      " parameter.\n");
    if (message.parameterType != nullptr && message.parameterType->size > 0)
    {
        const ::Type* native = Scripting::GetNativeTypeFromScriptingClass(paramClass);
        if (native != nullptr && message.parameterType->IsDerivedFrom(native))
            return true;
    }
    else if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        if (message.parameterType != nullptr && manager->GetNativeTypeForScriptClass(paramClass) == message.parameterType)
            return true;
    }
    return reject(std::string("This message parameter has to be of type: ") + typeName + "\n");
}
// Every live script cache, so that a clear of the serialization command cache
// can drop the entries they remember.
std::mutex s_LiveCachesMutex;
std::unordered_set<MonoScriptCache*>* s_LiveCaches = nullptr;

void ForgetRememberedSerializationEntries()
{
    std::lock_guard<std::mutex> lock(s_LiveCachesMutex);
    if (s_LiveCaches)
        for (MonoScriptCache* cache : *s_LiveCaches)
            cache->serializationCacheEntry = nullptr;
}
} // namespace

const char* GetMonoScriptCommonMethodName(int index)
{
    return index >= 0 && index < kMethodCommonCount ? CommonMethods()[index].name.c_str() : "";
}

void MonoScriptCache::RegisterCommonMethod(int index, MonoScriptMethodValidator validator, const char* methodName)
{
    if (index < 0 || index >= kMethodCommonCount)
        return;
    CommonMethods()[index].name = methodName ? methodName : "";
    CommonMethods()[index].validator = validator;
}

bool MonoScriptCache::CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count,
                                      MonoScript* script)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParameterCount(method) != count)
    {
        core::string head = Format("Script error (%s): %s.\n", className, methodName);
        LogScriptError(Format("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count, "The function will be ignored."),
                       script);
        return false;
    }
    ScriptingClassPtr systemObject = GetCorlibScriptingClass("System", "Object");
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr param = ScriptingTypeGetClassOrElementClass(ScriptingMethodGetParameterType(method, i));
        if (param == systemObject || (param && expected[i] && ScriptingClassIsSubclassOf(expected[i], param)))
            continue;
        std::string text = Format("Script error(%s): %s.\n", className, methodName).c_str();
        text += "The function parameters have to be of type: ";
        for (int j = 0; j < count; ++j)
        {
            if (j)
                text += " and ";
            text += expected[j] ? ScriptingClassGetName(expected[j]) : "";
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(core::string(text.c_str()), script);
        return false;
    }
    return true;
}

MonoScriptCache::MonoScriptCache()
{
    std::lock_guard<std::mutex> lock(s_LiveCachesMutex);
    if (s_LiveCaches == nullptr)
    {
        s_LiveCaches = new std::unordered_set<MonoScriptCache*>();
        SerializationCache::RegisterClearListener(&ForgetRememberedSerializationEntries);
    }
    s_LiveCaches->insert(this);
}

MonoScriptCache::~MonoScriptCache()
{
    std::lock_guard<std::mutex> lock(s_LiveCachesMutex);
    s_LiveCaches->erase(this);
}

MonoScriptCache* MonoScriptCache::GetOrCreate(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder)
{
    const uint64_t key = ~reinterpret_cast<uint64_t>(klass);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        if (ScriptingCacheBase* found = manager->FindScriptCache(key))
        {
            MonoScriptCache* cache = static_cast<MonoScriptCache*>(found);
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    MonoScriptCache* cache = new MonoScriptCache();
    cache->klass = klass;
    cache->m_Key = key;
    cache->executionOrder = executionOrder;
    cache->Build(script);
    return cache;
}

void MonoScriptCache::Build(MonoScript* script)
{
    if (klass == nullptr)
    {
        scriptType = kScriptTypeNothing;
        return;
    }
    if (ScriptingClassIsAbstract(klass))
    {
        scriptType = kScriptTypeClassIsAbstract;
        return;
    }
    if (ScriptingClassIsGeneric(klass) || ScriptingClassIsInflated(klass))
    {
        scriptType = kScriptTypeClassIsGeneric;
        return;
    }
    ScriptingClassPtr monoBehaviour = FindScriptingClass(kCoreModule, "QueltEngine", "MonoBehaviour");
    ScriptingClassPtr scriptableObject = FindScriptingClass(kCoreModule, "QueltEngine", "ScriptableObject");
    ScriptingClassPtr engineObject = FindScriptingClass(kCoreModule, "QueltEngine", "Object");
    if (monoBehaviour && ScriptingClassIsSubclassOf(klass, monoBehaviour))
        scriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableObject && ScriptingClassIsSubclassOf(klass, scriptableObject))
        scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        scriptType = kScriptTypeClassNotDerived;
        return;
    }

    const std::vector<MessageIdentifier*>& messages = GetMessageIdentifiers();
    methods.resize_initialized(kMethodCommonCount + messages.size(), nullptr);

    // The class and its bases up to the engine object class, most derived first.
    std::vector<ScriptingClassPtr> chain;
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        chain.push_back(k);
        if (k == engineObject)
            break;
    }
    // Filled from the far end, so the first-declared method of the most derived class wins.
    std::unordered_map<std::string, ScriptingMethodPtr> byName;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c)
    {
        std::vector<ScriptingMethodPtr> declared;
        ScriptingClassGetMethods(*c, declared);
        for (auto m = declared.rbegin(); m != declared.rend(); ++m)
            if (ScriptingMethodIsInstance(*m))
                byName[ScriptingMethodGetName(*m)] = *m;
    }

    const char* className = ScriptingClassGetName(klass);
    for (int i = 0; i < kMethodCommonCount; ++i)
    {
        const CommonMethodEntry& entry = CommonMethods()[i];
        if (entry.name.empty())
            continue;
        auto found = byName.find(entry.name);
        if (found == byName.end())
            continue;
        ScriptingMethodPtr method = found->second;
        if (entry.validator)
            methods[i] = entry.validator(method, klass, script);
        else if (ScriptingMethodGetParameterCount(method) != 0)
        {
            LogScriptError(Format("Script error (%s): %s() can not take parameters.", className, entry.name.c_str()), script);
            methods[i] = nullptr;
        }
        else if (ReturnsEnumerator(method))
        {
            if (i == kMethodCoroutineStart || i == kMethodCoroutineMain)
                methods[i] = method;
            else if (i != kMethodStart && i != kMethodMain)
                LogScriptError(Format("Script error (%s): %s() can not be a coroutine.", className, entry.name.c_str()), script);
        }
        else
            methods[i] = method;
    }

    for (size_t m = 0; m < messages.size(); ++m)
    {
        const MessageIdentifier& message = *messages[m];
        if (!message.HasOption(MessageIdentifier::kSendToScripts))
            continue;
        auto found = byName.find(message.messageName);
        if (found == byName.end())
            continue;
        const size_t index = kMethodCommonCount + static_cast<size_t>(message.messageID >= 0 ? message.messageID : static_cast<int>(m));
        if (index < methods.size())
            methods[index] = CheckMessageMethod(message, found->second, klass, script) ? found->second : nullptr;
    }

    if (executionOrder == 0)
        executionOrder = GetManagedAttributeManager().GetDefaultExecutionOrder(klass);
}

void MonoScriptCache::Retain(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    cache->m_RefCount.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(cache);
}

void MonoScriptCache::Release(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    const int32_t left = cache->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0)
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager != nullptr && manager->FindScriptCache(cache->m_Key) == cache)
            manager->ReleaseScriptCache(cache->m_Key);
        else if (left == 1 && (manager == nullptr || manager->FindScriptCache(cache->m_Key) != cache))
        {
            // Not in any registry: the creation reference is the last one.
            cache->m_RefCount.store(0, std::memory_order_relaxed);
            delete cache;
        }
        return;
    }
    delete cache;
}
