// The script instance host: setting scripts by class and by id, its refusals
// with their messages, the base host's acceptance of plain classes, and the
// command-list entry the script cache remembers for transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializableManagedRef.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "ScriptComponentsTestSupport.h"

namespace TestScripts
{
struct HostAbstract : QueltEngine::MonoBehaviour
{
    int32_t value;
};
struct HostGeneric : QueltEngine::MonoBehaviour
{
};
// Abstract too, but no script asset ever names it.
struct HostUnlistedAbstract : QueltEngine::MonoBehaviour
{
};
struct HostCounter : QueltEngine::MonoBehaviour
{
    int32_t count;
    void Bump() { ++count; }
};
struct HostPlainData : scriptruntime::Object
{
    int32_t value;
    void Construct() { value = 5; }
};
struct HostPlainOther : scriptruntime::Object
{
    int32_t other;
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::HostAbstract, "Assembly-CSharp.dll", "Game", "HostAbstract")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Abstract().Field<&TestScripts::HostAbstract::value>("value");
}
QUELT_SCRIPT_CLASS(TestScripts::HostUnlistedAbstract, "Assembly-CSharp.dll", "Game", "HostUnlistedAbstract")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Abstract();
}
QUELT_SCRIPT_CLASS(TestScripts::HostGeneric, "Assembly-CSharp.dll", "Game", "HostGeneric")
{
    decl.Parent<QueltEngine::MonoBehaviour>().GenericDefinition();
}
QUELT_SCRIPT_CLASS(TestScripts::HostCounter, "Assembly-CSharp.dll", "Game", "HostCounter")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Field<&TestScripts::HostCounter::count>("count").Method<&TestScripts::HostCounter::Bump>("Bump");
}
QUELT_SCRIPT_CLASS(TestScripts::HostPlainData, "Assembly-CSharp.dll", "Game", "HostPlainData")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&TestScripts::HostPlainData::value>("value").Method<&TestScripts::HostPlainData::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(TestScripts::HostPlainOther, "Assembly-CSharp.dll", "Game", "HostPlainOther")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&TestScripts::HostPlainOther::other>("other");
}

namespace
{
class ScriptInstanceHostTest : public ScriptComponentsTest
{
protected:
    MonoBehaviour* NewHost()
    {
        MonoBehaviour* b = Object::Produce<MonoBehaviour>();
        m_Created.push_back(b->GetInstanceID());
        return b;
    }
    static MonoScript* ScriptFor(const char* className)
    {
        ScriptingClassPtr klass = GameClass(className);
        MonoScript* script = MonoScript::FindByClass(GetRuntimeScriptList(), klass);
        return script ? script : MonoScript::CreateForClass(klass);
    }
};
} // namespace

TEST_F(ScriptInstanceHostTest, SettingScriptsByClassAndIdBuildsTheInstanceOnceAndRefusesWithTheHostsErrors)
{
    MonoBehaviour* b = NewHost();
    SerializableManagedRef& host = b->GetManagedReference();

    // A usable class: its script is found, the instance is made and bound.
    MonoScript* counter = ScriptFor("HostCounter");
    host.SetScriptByClass(*b, GameClass("HostCounter"), nullptr);
    EXPECT_EQ(host.GetScriptInstanceID(), counter->GetInstanceID());
    ScriptingObjectPtr first = b->GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(first), b);
    EXPECT_EQ(std::string(host.GetScriptClassFullName().c_str()), "Game.HostCounter");
    EXPECT_EQ(std::string(host.GetScriptClassName().c_str()), "HostCounter");

    // The same id again rebuilds nothing.
    host.SetScriptById(*b, counter->GetInstanceID(), nullptr);
    EXPECT_EQ(b->GetInstance(), first);

    // Calls by name reach the instance; a missing method is refused.
    EXPECT_TRUE(host.InvokeInstanceMethodByName(*b, "Bump"));
    EXPECT_EQ(reinterpret_cast<TestScripts::HostCounter*>(first)->count, 1);
    EXPECT_FALSE(host.InvokeInstanceMethodByName(*b, "NoSuchMethod"));
    EXPECT_NE(host.FindInstanceMethod(*b, "Bump"), nullptr);

    struct Case
    {
        ScriptingClassPtr klass;
        const char* error;
    };
    const Case refused[] = {
        {nullptr, "Instance couldn't be created because type was null."},
        {GameClass("HostAbstract"), "Can not create instance of abstract class 'HostAbstract'."},
        {GameClass("HostGeneric"), "Incompatible class HostGeneric : can't be instantiated."},
    };
    for (const Case& c : refused)
    {
        if (c.klass)
            ScriptFor(ScriptingClassGetName(c.klass));
        EngineLog().clear();
        EXPECT_EQ(host.FindScriptForClass(c.klass), nullptr) << c.error;
        EXPECT_EQ(CountEngineLog(c.error), 1) << c.error;
    }

    // Setting a refused class leaves the host without an instance; while the
    // world plays, the script component's refusal text follows as a warning.
    EngineLog().clear();
    host.SetScriptByClass(*b, GameClass("HostAbstract"), nullptr);
    EXPECT_EQ(b->GetInstance(), nullptr);
    EXPECT_EQ(CountEngineLog("Can not create instance of abstract class 'HostAbstract'."), 1);
    EXPECT_TRUE(EngineLogContains("is abstract. The script class can't be abstract!"));
}

TEST_F(ScriptInstanceHostTest, OutsidePlayAFailedInstantiationLogsNothing)
{
    MonoBehaviour* b = NewHost();
    SerializableManagedRef& host = b->GetManagedReference();
    // No script asset names this class, so only the rebuild could log.
    ScriptingClassPtr abstractClass = GameClass("HostUnlistedAbstract");
    SetIsWorldPlaying(false);
    EngineLog().clear();
    host.SetScriptByClass(*b, abstractClass, nullptr);
    EXPECT_EQ(b->GetInstance(), nullptr);
    EXPECT_TRUE(EngineLog().empty());
    SetIsWorldPlaying(true);
    host.SetScriptByClass(*b, abstractClass, nullptr);
    EXPECT_TRUE(EngineLogContains("is abstract. The script class can't be abstract!"));
}

TEST_F(ScriptInstanceHostTest, TheBaseHostAcceptsClassesDerivingFromNeitherScriptBase)
{
    TextAsset* owner = Object::Produce<TextAsset>();
    m_Created.push_back(owner->GetInstanceID());
    ObjectStoredSerializableManagedRef host;
    EXPECT_EQ(host.GetCacheOrder(), 0);
    EXPECT_EQ(host.GetCacheFlags(), -1) << "no cache yet";
    host.SetScriptByClass(*owner, GameClass("HostPlainData"), nullptr);
    ScriptingObjectPtr instance = host.GetInstance(*owner);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(host.GetScriptType(), kScriptTypeClassNotDerived);
    EXPECT_EQ(reinterpret_cast<TestScripts::HostPlainData*>(instance)->value, 5) << "the constructor ran";
    host.DestroyInstance(*owner);
    EXPECT_FALSE(host.HasInstance(*owner));
    EXPECT_EQ(host.GetScriptCache(), nullptr);
}

TEST_F(ScriptInstanceHostTest, TheScriptCacheRemembersTheCommandEntryUntilTheCacheIsCleared)
{
    MonoBehaviour* b = AddScript(nullptr, "HostCounter");
    MonoScriptCache* cache = b->GetManagedReference().GetScriptCache();
    ASSERT_NE(cache, nullptr);
    auto write = [&] {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(memory);
        b->TransferScriptFields(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        return bytes.size();
    };
    cache->serializationCacheEntry = nullptr;
    EXPECT_EQ(write(), 4u);
    ASSERT_NE(cache->serializationCacheEntry, nullptr);
    EXPECT_EQ(cache->serializationCacheEntry, SerializationCache::GetEntry(GameClass("HostCounter")));

    SerializationCache::Clear();
    EXPECT_EQ(cache->serializationCacheEntry, nullptr) << "a clear forgets the entries script caches keep";
    EXPECT_EQ(write(), 4u);
    EXPECT_EQ(cache->serializationCacheEntry, SerializationCache::GetEntry(GameClass("HostCounter")));
}

// The host's two transfer passes: the reference pass hands the script id to
// the remap functor and applies the answer only with write-back; the fields
// pass runs the class's command list, remembered in the script cache.
TEST_F(ScriptInstanceHostTest, TransferPassesRemapTheScriptReferenceAndRunTheFieldCommands)
{
    TextAsset* owner = Object::Produce<TextAsset>();
    m_Created.push_back(owner->GetInstanceID());
    MonoScript* plain = ScriptFor("HostPlainData");
    MonoScript* other = ScriptFor("HostPlainOther");
    ObjectStoredSerializableManagedRef host;
    host.SetScriptById(*owner, plain->GetInstanceID(), nullptr);
    ASSERT_NE(host.GetInstance(*owner), nullptr);

    struct Swap : GenerateIDFunctor
    {
        int32_t from, to;
        std::vector<int32_t> seen;
        int32_t RemapInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id == from ? to : id;
        }
    } swap;
    swap.from = plain->GetInstanceID();
    swap.to = other->GetInstanceID();
    for (bool writeBack : {false, true})
    {
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetIDFunctor(&swap);
        host.TransferScriptReference(remap, *owner);
    }
    EXPECT_EQ(swap.seen, (std::vector<int32_t>{plain->GetInstanceID(), plain->GetInstanceID()}));
    EXPECT_EQ(host.GetScriptInstanceID(), other->GetInstanceID());
    ScriptingObjectPtr instance = host.GetInstance(*owner);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(ScriptingObjectGetClassFast(instance), GameClass("HostPlainOther"));

    reinterpret_cast<TestScripts::HostPlainOther*>(instance)->other = 0x01020304;
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter memory(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(memory);
    host.TransferInstanceFields(write, *owner);
    write.GetCachedWriter().CompleteWriting();
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(host.GetScriptCache()->serializationCacheEntry, SerializationCache::GetEntry(GameClass("HostPlainOther")));
    host.DestroyInstance(*owner);
}

namespace
{
// A stored script component whose field had a former name.
struct StoredRenamed
{
    int32_t formerValue = 31;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(formerValue, "formerValue"); }
};
struct HostFieldsRoot
{
    SerializableManagedRef* host;
    Object* owner;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class T>
    void Transfer(T& t) { host->TransferInstanceFields(t, *owner); }
};
} // namespace

// Read through a stored tree, the script's fields find former names
// registered under the script class's name.
TEST_F(ScriptInstanceHostTest, StoredFieldsFindFormerNamesRegisteredUnderTheScriptClass)
{
    TransferNameConversions::Get().Register("HostPlainData", "formerValue", "value");
    TextAsset* owner = Object::Produce<TextAsset>();
    m_Created.push_back(owner->GetInstanceID());
    ObjectStoredSerializableManagedRef host;
    host.SetScriptById(*owner, ScriptFor("HostPlainData")->GetInstanceID(), nullptr);
    ASSERT_NE(host.GetInstance(*owner), nullptr);

    StoredRenamed stored;
    TypeTree tree;
    {
        TypeTreeTransfer declare(tree, 0, &stored, sizeof(stored));
        declare.Transfer(stored, "Base");
    }
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(memory);
        write.Transfer(stored, "Base");
        write.GetCachedWriter().CompleteWriting();
    }
    HostFieldsRoot root{&host, owner};
    MemoryCacheReader memory(bytes);
    SafeBinaryRead reader;
    reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(memory, 0, bytes.size());
    reader.Transfer(root, "Base");
    reader.GetCachedReader().End();
    EXPECT_EQ(reinterpret_cast<TestScripts::HostPlainData*>(host.GetInstance(*owner))->value, 31);
    host.DestroyInstance(*owner);
}
