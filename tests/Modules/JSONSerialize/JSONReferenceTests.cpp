// Engine-object references in JSON text: an instance id in "m_FileID" resolves
// only to an object whose class fits the field.
#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptComponents/ScriptComponentsTestSupport.h"

namespace TestScripts
{
struct JsonTarget : QueltEngine::MonoBehaviour
{
};
struct JsonOther : QueltEngine::MonoBehaviour
{
};
struct JsonLinker : QueltEngine::MonoBehaviour
{
    scriptruntime::Object* target; // Game.JsonTarget
    scriptruntime::Object* any;    // QueltEngine.Object
    scriptruntime::Array* targets; // Game.JsonTarget[]
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::JsonTarget, "Assembly-CSharp.dll", "Game", "JsonTarget") { decl.Parent<QueltEngine::MonoBehaviour>(); }
QUELT_SCRIPT_CLASS(TestScripts::JsonOther, "Assembly-CSharp.dll", "Game", "JsonOther") { decl.Parent<QueltEngine::MonoBehaviour>(); }
QUELT_SCRIPT_CLASS(TestScripts::JsonLinker, "Assembly-CSharp.dll", "Game", "JsonLinker")
{
    using L = TestScripts::JsonLinker;
    using scriptruntime::TypeRef;
    using scriptruntime::detail::MemberOffset;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field("target", TypeRef::Named("Game", "JsonTarget"), scriptruntime::kFieldAttrPublic, MemberOffset(&L::target))
        .Field("any", TypeRef::Named("QueltEngine", "Object"), scriptruntime::kFieldAttrPublic, MemberOffset(&L::any))
        .Field("targets", TypeRef::ArrayOf(TypeRef::Named("Game", "JsonTarget")), scriptruntime::kFieldAttrPublic,
               MemberOffset(&L::targets));
}

namespace
{
class JSONReferenceTest : public ScriptComponentsTest
{
protected:
    static void FromJsonOverwrite(const std::string& json, MonoBehaviour* b)
    {
        ScriptingExceptionPtr exception = nullptr;
        JSONUtility::FromJsonInternal(core::string(json.c_str()), b->GetInstance(), nullptr, &exception);
        ASSERT_EQ(exception, nullptr);
    }
    static std::string ToJson(MonoBehaviour* b)
    {
        JSONWrite writer(0);
        TransferScriptObject(writer, b->GetInstance(), ScriptingObjectGetClassFast(b->GetInstance()));
        core::string out;
        writer.OutputToString(out);
        return std::string(out.c_str(), out.size());
    }
};
} // namespace

TEST_F(JSONReferenceTest, ReferencesResolveOnlyToObjectsOfAFittingClass)
{
    GameObject* go = MakeGameObject("Holder");
    MonoBehaviour* hittable = AddScript(go, "JsonTarget");
    MonoBehaviour* deaf = AddScript(go, "JsonOther");
    MonoBehaviour* linker = AddScript(go, "JsonLinker");
    auto* l = reinterpret_cast<TestScripts::JsonLinker*>(linker->GetInstance());
    const std::string hit = std::to_string(hittable->GetInstanceID());
    const std::string other = std::to_string(deaf->GetInstanceID());

    FromJsonOverwrite("{\"target\": {\"m_FileID\": " + hit + "}, \"any\": {\"m_FileID\": " + other +
                          "}, \"targets\": [{\"m_FileID\": " + other + "}, {\"m_FileID\": " + hit + "}, 3]}",
                      linker);
    EXPECT_EQ(l->target, hittable->GetInstance());
    EXPECT_EQ(l->any, deaf->GetInstance()) << "any engine object fits a field of the engine's Object class";
    ASSERT_NE(l->targets, nullptr);
    ScriptingArrayPtr targets = reinterpret_cast<ScriptingArrayPtr>(l->targets);
    ASSERT_EQ(ScriptingArrayLength(targets), 3);
    EXPECT_EQ(ScriptingArrayGetObject(targets, 0), nullptr) << "an object of another class reads as null";
    EXPECT_EQ(ScriptingArrayGetObject(targets, 1), hittable->GetInstance());
    EXPECT_EQ(ScriptingArrayGetObject(targets, 2), nullptr);

    // Absent members keep the references; another class, id 0 and unknown ids give null.
    FromJsonOverwrite("{}", linker);
    EXPECT_EQ(l->target, hittable->GetInstance());
    FromJsonOverwrite("{\"target\": {\"m_FileID\": " + other + "}}", linker);
    EXPECT_EQ(l->target, nullptr);
    FromJsonOverwrite("{\"target\": {\"m_FileID\": " + hit + "}, \"any\": {\"m_FileID\": 0, \"m_PathID\": 0}}", linker);
    EXPECT_EQ(l->target, hittable->GetInstance());
    EXPECT_EQ(l->any, nullptr);
    FromJsonOverwrite("{\"target\": {\"m_FileID\": 987654}}", linker);
    EXPECT_EQ(l->target, nullptr);
}

TEST_F(JSONReferenceTest, ReferencesAreWrittenAsInstanceIdsAndReadBack)
{
    GameObject* go = MakeGameObject("Holder");
    MonoBehaviour* hittable = AddScript(go, "JsonTarget");
    MonoBehaviour* linker = AddScript(go, "JsonLinker");
    auto* l = reinterpret_cast<TestScripts::JsonLinker*>(linker->GetInstance());
    const std::string hit = std::to_string(hittable->GetInstanceID());
    FromJsonOverwrite("{\"target\": {\"m_FileID\": " + hit + "}, \"targets\": [{\"m_FileID\": " + hit + "}, {}]}", linker);
    const std::string written = ToJson(linker);
    EXPECT_NE(written.find("\"target\":{\"m_FileID\":" + hit + ",\"m_PathID\":0},\"any\":{\"m_FileID\":0,\"m_PathID\":0},"
                           "\"targets\":[{\"m_FileID\":" + hit + ",\"m_PathID\":0},{\"m_FileID\":0,\"m_PathID\":0}]"),
              std::string::npos)
        << written;

    // Read back into a cleared object: the same references.
    FromJsonOverwrite("{\"target\": {\"m_FileID\": 0}, \"targets\": null}", linker);
    ASSERT_EQ(l->target, nullptr);
    FromJsonOverwrite(written, linker);
    EXPECT_EQ(l->target, hittable->GetInstance());
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(l->targets)), 2);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(l->targets), 0), hittable->GetInstance());

    // A destroyed object is written as the empty reference.
    DestroyObject(hittable);
    EXPECT_NE(ToJson(linker).find("\"target\":{\"m_FileID\":0,\"m_PathID\":0}"), std::string::npos);
}
