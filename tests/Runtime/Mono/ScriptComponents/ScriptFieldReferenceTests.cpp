// Script fields that refer to engine objects: stored as instance ids, read back
// only when the object's class fits the field, and remapped through a functor.
#include <cstring>

#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "ScriptComponentsTestSupport.h"

namespace TestScripts
{
struct Linker : QueltEngine::MonoBehaviour
{
    scriptruntime::Object* target; // Game.Hittable
    scriptruntime::Object* any;    // QueltEngine.Object
    scriptruntime::Array* targets; // Game.Hittable[]
    int32_t count;
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::Linker, "Assembly-CSharp.dll", "Game", "Linker")
{
    using L = TestScripts::Linker;
    using scriptruntime::TypeRef;
    using scriptruntime::detail::MemberOffset;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field("target", TypeRef::Named("Game", "Hittable"), scriptruntime::kFieldAttrPublic, MemberOffset(&L::target))
        .Field("any", TypeRef::Named("QueltEngine", "Object"), scriptruntime::kFieldAttrPublic, MemberOffset(&L::any))
        .Field("targets", TypeRef::ArrayOf(TypeRef::Named("Game", "Hittable")), scriptruntime::kFieldAttrPublic,
               MemberOffset(&L::targets))
        .Field<&L::count>("count");
}

namespace
{
class ScriptFieldReferenceTest : public ScriptComponentsTest
{
protected:
    static TestScripts::Linker* Instance(MonoBehaviour* b) { return reinterpret_cast<TestScripts::Linker*>(b->GetInstance()); }
    static dynamic_array<uint8_t> Write(MonoBehaviour* b)
    {
        dynamic_array<uint8_t> buffer;
        MemoryCacheWriter cache(buffer);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cache);
        TransferScriptObject(transfer, b->GetInstance(), b->GetClass());
        transfer.GetCachedWriter().CompleteWriting();
        return buffer;
    }
    static void Read(MonoBehaviour* b, const dynamic_array<uint8_t>& buffer)
    {
        MemoryCacheReader cache(buffer);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
        TransferScriptObject(transfer, b->GetInstance(), b->GetClass());
        transfer.GetCachedReader().End();
    }
};

struct MapFunctor : GenerateIDFunctor
{
    int32_t from = 0, to = 0;
    std::vector<int32_t> seen;
    int32_t RemapInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id == from ? to : id;
    }
};
} // namespace

TEST_F(ScriptFieldReferenceTest, ReferencesRoundTripAndAnObjectOfTheWrongClassReadsAsNull)
{
    GameObject* go = MakeGameObject("Holder");
    MonoBehaviour* hittable = AddScript(go, "Hittable", 1);
    MonoBehaviour* deaf = AddScript(go, "Deaf");
    MonoBehaviour* linker = AddScript(go, "Linker");
    TestScripts::Linker* l = Instance(linker);
    ScriptingWriteBarrier(&l->target, hittable->GetInstance());
    ScriptingWriteBarrier(&l->any, deaf->GetInstance());
    ScriptingArrayPtr targets = Scripting::NewArray(GameClass("Hittable"), sizeof(void*), 2);
    ScriptingArraySetObject(targets, 1, hittable->GetInstance());
    ScriptingWriteBarrier(&l->targets, reinterpret_cast<ScriptingObjectPtr>(targets));
    l->count = 5;

    dynamic_array<uint8_t> bytes = Write(linker);
    MonoBehaviour* copy = AddScript(go, "Linker");
    Read(copy, bytes);
    TestScripts::Linker* c = Instance(copy);
    EXPECT_EQ(c->target, hittable->GetInstance());
    EXPECT_EQ(c->any, deaf->GetInstance()) << "any engine object fits a field of the engine's Object class";
    ASSERT_NE(c->targets, nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(c->targets), 0), nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(c->targets), 1), hittable->GetInstance());
    EXPECT_EQ(c->count, 5);

    // The stored id of the "target" field names a component of another class.
    const int32_t deafID = deaf->GetInstanceID();
    std::memcpy(bytes.data(), &deafID, 4);
    Read(copy, bytes);
    EXPECT_EQ(Instance(copy)->target, nullptr);
    EXPECT_EQ(Instance(copy)->any, deaf->GetInstance());
}

TEST_F(ScriptFieldReferenceTest, RemapReportsEveryReferenceAndReplacesItOnlyWithWriteBack)
{
    GameObject* go = MakeGameObject("Holder");
    MonoBehaviour* first = AddScript(go, "Hittable", 1);
    MonoBehaviour* second = AddScript(go, "Hittable", 2);
    MonoBehaviour* linker = AddScript(go, "Linker");
    TestScripts::Linker* l = Instance(linker);
    ScriptingWriteBarrier(&l->target, first->GetInstance());

    MapFunctor functor;
    functor.from = first->GetInstanceID();
    functor.to = second->GetInstanceID();
    {
        PPtrRemapTransfer transfer(0, false);
        transfer.SetIDFunctor(&functor);
        TransferScriptObject(transfer, linker->GetInstance(), linker->GetClass());
    }
    // The null "any" field is reported as 0; the null array field has no elements.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{first->GetInstanceID(), 0}));
    EXPECT_EQ(l->target, first->GetInstance()) << "without write-back the reference keeps its object";
    EXPECT_EQ(l->targets, nullptr) << "a null array stays null without write-back";

    PPtrRemapTransfer writeBack(0, true);
    writeBack.SetIDFunctor(&functor);
    TransferScriptObject(writeBack, linker->GetInstance(), linker->GetClass());
    EXPECT_EQ(l->target, second->GetInstance());
    ASSERT_NE(l->targets, nullptr) << "a write-back pass leaves an empty array in a null array field";
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(l->targets)), 0);
}
