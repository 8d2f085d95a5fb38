// The sample game code's script component: stored with its script and its
// serialized field, read back through the serialized-file layer, then run by
// the player loop until it asks the application to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "../../Runtime/Mono/ScriptComponents/ScriptComponentsTestSupport.h"
#include "Game/Sample/SampleComponent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace SampleTests
{
// A script with fields of every stored kind and fields that are not stored.
struct FieldMix : QueltEngine::MonoBehaviour
{
    bool flag;
    float speed;
    scriptruntime::String* title;
    int64_t big;
    int32_t hidden;      // private
    int32_t transient;   // public, NotSerialized
    static int32_t s_Count;
};
int32_t FieldMix::s_Count = 0;

// Asks the engine's script side for the stack trace from inside a script call.
struct Tracer : scriptruntime::Object
{
    static std::string& Captured()
    {
        static std::string text;
        return text;
    }
    static void Capture(int32_t)
    {
        ScriptingInvocation invocation(FindScriptingMethod("QueltEngine.CoreModule.dll", "QueltEngine", "StackTraceUtility",
                                                           "ExtractStackTrace"));
        ScriptingExceptionPtr exception = nullptr;
        Captured() = Scripting::StringToCore(static_cast<ScriptingStringPtr>(invocation.Invoke(&exception))).c_str();
    }
};
} // namespace SampleTests

QUELT_SCRIPT_CLASS(SampleTests::Tracer, "Assembly-CSharp.dll", "SampleTests", "Tracer")
{
    decl.Method<&SampleTests::Tracer::Capture>("Capture", {"depth"});
}

QUELT_SCRIPT_CLASS(SampleTests::FieldMix, "Assembly-CSharp.dll", "SampleTests", "FieldMix")
{
    using F = SampleTests::FieldMix;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&F::flag>("flag")
        .Field<&F::speed>("speed")
        .Field<&F::title>("title")
        .Field<&F::big>("big")
        .Field<&F::hidden>("hidden", scriptruntime::kFieldAttrPrivate)
        .Field<&F::transient>("transient", scriptruntime::kFieldAttrPublic | scriptruntime::kFieldAttrNotSerialized)
        .StaticField("s_Count", &F::s_Count);
}

namespace
{
int32_t& QuitAfterFrames(MonoBehaviour* b)
{
    return reinterpret_cast<QueltSample::SampleComponent*>(b->GetInstance())->quitAfterFrames;
}

bool& LogEveryFrame(MonoBehaviour* b)
{
    return reinterpret_cast<QueltSample::SampleComponent*>(b->GetInstance())->logEveryFrame;
}

std::vector<std::string> SampleLines()
{
    std::vector<std::string> out;
    for (const auto& e : EngineLog())
        if (e.message.rfind("Sample", 0) == 0)
            out.push_back(e.message);
    return out;
}

// The lines without the clock values they carry (which depend on the clock
// the tests share), and those values: "time" of each fixed step, and its step.
std::vector<std::string> SampleLinesWithoutTimes(std::vector<double>* fixedTimes = nullptr,
                                                 std::vector<double>* fixedSteps = nullptr)
{
    std::vector<std::string> out;
    for (std::string line : SampleLines())
    {
        if (line.rfind("SampleComponent.FixedUpdate", 0) == 0)
        {
            const size_t at = line.find(" time ");
            double time = 0.0, step = 0.0;
            if (at != std::string::npos && std::sscanf(line.c_str() + at, " time %lf deltaTime %lf", &time, &step) == 2)
            {
                if (fixedTimes)
                    fixedTimes->push_back(time);
                if (fixedSteps)
                    fixedSteps->push_back(step);
            }
            line = line.substr(0, at);
        }
        else if (line.rfind("SampleComponent first frame", 0) == 0)
            line = "SampleComponent first frame";
        out.push_back(line);
    }
    return out;
}

class SampleComponentTest : public ScriptComponentsTest
{
protected:
    void SetUp() override
    {
        RegisterInternalCalls();
        ScriptComponentsTest::SetUp();
        m_Input = Object::Produce<InputManager>();
        SetManagerInContext(kInputManager, m_Input);
        char dir[] = "/tmp/samplecomponentXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_Path = std::string(dir) + "/sharedassets0.assets";
        m_Dir = dir;
        m_PM = CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        ScriptComponentsTest::TearDown();
        SetManagerInContext(kInputManager, nullptr);
        Object::Delete(m_Input);
        DestroyPersistentManager();
        std::remove(m_Path.c_str());
        rmdir(m_Dir.c_str());
    }

    // Writes the script asset at path id 1 and a script component of it at 2,
    // as a data builder does.
    void WriteSampleFile(int32_t quitAfterFrames, bool logEveryFrame = true)
    {
        const core::string path(m_Path.c_str());
        const int32_t stream = m_PM->StreamIndexForPath(path, 1);
        const int32_t scriptFileID = m_PM->GetInstanceIDForFileAndLocalID(path, 1);

        MonoScript* script = Object::Produce<MonoScript>();
        script->Reset();
        script->Init(core::string(), core::string(QueltSample::kSampleClassName), core::string(QueltSample::kSampleNamespace),
                     core::string(QueltSample::kSampleAssemblyName));
        script->RebuildCache();
        ASSERT_NE(script->GetClass(), nullptr);
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->SetScript(script);
        ASSERT_NE(behaviour->GetInstance(), nullptr);
        EXPECT_EQ(QuitAfterFrames(behaviour), QueltSample::kDefaultQuitAfterFrames);
        EXPECT_TRUE(LogEveryFrame(behaviour));
        QuitAfterFrames(behaviour) = quitAfterFrames;
        LogEveryFrame(behaviour) = logEveryFrame;
        // The stored component names the script asset of the file.
        behaviour->GetManagedReference().SetScriptInstanceID(scriptFileID);

        SerializedFileWriter writer;
        m_PM->SetActiveWritingStream(stream, &writer.GetExternals());
        AddMonoScriptToFile(writer, 1, *script);
        writer.AddObject(2, *behaviour);
        m_PM->SetActiveWritingStream(-1);
        Scripting::DestroyObjectChecked(behaviour);
        Scripting::DestroyObjectChecked(script);
        ASSERT_TRUE(writer.WriteToFile(path));
    }

    // Loads the script asset, then the component.
    MonoBehaviour* LoadSampleComponent()
    {
        const core::string path(m_Path.c_str());
        m_ScriptID = m_PM->GetInstanceIDForFileAndLocalID(path, 1);
        m_BehaviourID = m_PM->GetInstanceIDForFileAndLocalID(path, 2);
        auto* script = dynamic_cast<MonoScript*>(Object::IDToPointer(m_ScriptID));
        EXPECT_NE(script, nullptr);
        if (script)
            EXPECT_EQ(script->GetClass(), FindScriptingClass("Assembly-CSharp.dll", "QueltSample", "SampleComponent"))
                << "the loaded script asset resolved its class when awoken";

        return dynamic_cast<MonoBehaviour*>(Object::IDToPointer(m_BehaviourID));
    }

    void DestroyLoaded()
    {
        if (Object* b = Object::FindLoadedObject(m_BehaviourID))
            Scripting::DestroyObjectChecked(b);
        if (Object* s = Object::FindLoadedObject(m_ScriptID))
            Scripting::DestroyObjectChecked(s);
    }

    InputManager* m_Input = nullptr;
    PersistentManager* m_PM = nullptr;
    std::string m_Path, m_Dir;
    int32_t m_ScriptID = 0, m_BehaviourID = 0;
};

TEST_F(SampleComponentTest, ClassIsDeclaredInTheGameAssembly)
{
    EXPECT_EQ(RegisterSampleGameCode(), 3);
    ScriptingClassPtr klass = FindScriptingClass("Assembly-CSharp.dll", "QueltSample", "SampleComponent");
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(FindScriptingClass("Assembly-CSharp", "QueltSample", "SampleComponent"), klass);
    const auto& fields = GetScriptSerializedFields(klass);
    ASSERT_EQ(fields.size(), 2u) << "only the public fields are stored";
    EXPECT_STREQ(fields[0].name, "quitAfterFrames");
    EXPECT_EQ(fields[0].kind, ScriptSerializedField::kInt32);
    EXPECT_STREQ(fields[1].name, "logEveryFrame");
    EXPECT_EQ(fields[1].kind, ScriptSerializedField::kBool);
}

TEST_F(SampleComponentTest, ScriptAssetWithoutAssemblyNameFindsItsClassInTheLoadedAssemblies)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->Reset();
    script->Init(core::string(), core::string("SampleComponent"), core::string("QueltSample"), core::string());
    script->RebuildCache();
    EXPECT_EQ(script->GetClass(), FindScriptingClass("Assembly-CSharp.dll", "QueltSample", "SampleComponent"));
    script->Init(core::string(), core::string("NoSuchComponent"), core::string("QueltSample"), core::string());
    script->RebuildCache();
    EXPECT_EQ(script->GetClass(), nullptr);
    Scripting::DestroyObjectChecked(script);
}

TEST_F(SampleComponentTest, StoredComponentRunsInLoopOrderAndQuitsAfterItsFrames)
{
    WriteSampleFile(5);
    MonoBehaviour* behaviour = LoadSampleComponent();
    ASSERT_NE(behaviour, nullptr);
    MonoScript* script = behaviour->GetScript();
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->GetScriptCache(), nullptr) << "a script read from a file resolves its class when awoken";
    EXPECT_EQ(std::string(script->GetScriptClassName().c_str()), "SampleComponent");
    EXPECT_EQ(std::string(script->GetNameSpace().c_str()), "QueltSample");
    EXPECT_EQ(behaviour->GetClass(), FindScriptingClass("Assembly-CSharp.dll", "QueltSample", "SampleComponent"));
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(QuitAfterFrames(behaviour), 5) << "the serialized field was read";

    EngineLog().clear();
    GameObject* go = MakeGameObject("sample");
    go->AddComponentInternal(behaviour);
    // The game object it destroys in its second frame.
    MonoScript* markerScript = MonoScript::CreateForClass(
        FindScriptingClass(QueltSample::kSampleAssemblyFile, QueltSample::kSampleNamespace, QueltSample::kSampleMarkerClassName));
    MonoBehaviour* marker = Object::Produce<MonoBehaviour>();
    marker->SetScript(markerScript);
    GameObject* marked = MakeGameObject("marked", true, go);
    marked->AddComponentInternal(marker);
    const int32_t markedID = marked->GetInstanceID();
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame();
        EXPECT_FALSE(m_Input->m_QuitRequested) << "frame " << frame;
        EXPECT_FALSE(m_Input->m_ShouldQuit) << "frame " << frame;
    }
    m_Input->m_ExitCode = 7;
    Frame();
    EXPECT_TRUE(m_Input->m_QuitRequested);
    EXPECT_TRUE(m_Input->m_ShouldQuit);
    EXPECT_EQ(m_Input->m_ExitCode, 0);
    // One fixed step per frame: the frames and the fixed step both take 0.1 s.
    const std::vector<std::string> expected = {
        "SampleComponent.Awake",
        "SampleComponent.Start",
        "SampleComponent coroutine started",
        "SampleComponent.FixedUpdate 1",
        "SampleComponent.Update 1",
        "SampleComponent first frame",
        "SampleComponent.FixedUpdate 2",
        "SampleComponent.Update 2",
        "SampleComponent destroys the marked game object",
        "SampleComponent: the marked game object stays until the frame ends",
        "SampleComponent coroutine resumed",
        "SampleMarker.OnDestroy",
        "SampleComponent.FixedUpdate 3",
        "SampleComponent coroutine resumed after WaitForFixedUpdate, inFixedTimeStep true",
        "SampleComponent.Update 3",
        "SampleComponent: the marked game object is gone",
        "SampleComponent.FixedUpdate 4",
        "SampleComponent.Update 4",
        "SampleComponent coroutine finished",
        "SampleComponent.FixedUpdate 5",
        "SampleComponent.Update 5",
        "SampleComponent asks the application to quit",
    };
    std::vector<double> fixedTimes, fixedSteps;
    EXPECT_EQ(SampleLinesWithoutTimes(&fixedTimes, &fixedSteps), expected);
    ASSERT_EQ(fixedTimes.size(), 5u);
    for (size_t i = 0; i < fixedTimes.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(fixedSteps[i], 0.1) << "a fixed step sees the fixed step as its time step";
        if (i > 0)
            EXPECT_NEAR(fixedTimes[i] - fixedTimes[i - 1], 0.1, 1e-4) << "fixed steps advance by the fixed step";
    }
    EXPECT_EQ(Object::FindLoadedObject(markedID), nullptr);
    Frame();
    EXPECT_EQ(SampleLines().size(), expected.size() + 2) << "one more fixed step and Update, no second quit request";
    DestroyAll();
    DestroyLoaded();
    Scripting::DestroyObjectChecked(markerScript);
}

TEST_F(SampleComponentTest, StoredQuietComponentLogsNothingEveryFrame)
{
    WriteSampleFile(3, false);
    MonoBehaviour* behaviour = LoadSampleComponent();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(LogEveryFrame(behaviour)) << "the serialized switch was read";
    EngineLog().clear();
    GameObject* go = MakeGameObject("sample");
    go->AddComponentInternal(behaviour);
    for (int frame = 1; frame <= 3; ++frame)
        Frame();
    EXPECT_TRUE(m_Input->m_ShouldQuit) << "it still counts its frames";
    for (const std::string& line : SampleLines())
        EXPECT_EQ(line.find("SampleComponent.Update"), std::string::npos) << line;
    const std::vector<std::string> lines = SampleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SampleComponent asks the application to quit"), lines.end());
    DestroyAll();
    DestroyLoaded();
}

TEST_F(SampleComponentTest, ScriptFieldsOfEveryStoredKindRoundTrip)
{
    ScriptingClassPtr klass = FindScriptingClass("Assembly-CSharp.dll", "SampleTests", "FieldMix");
    ASSERT_NE(klass, nullptr);
    std::vector<std::string> names;
    for (const ScriptSerializedField& f : GetScriptSerializedFields(klass))
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"flag", "speed", "title", "big"}));

    MonoScript* script = MonoScript::CreateForClass(klass);
    MonoBehaviour* source = Object::Produce<MonoBehaviour>();
    source->SetScript(script);
    auto* from = reinterpret_cast<SampleTests::FieldMix*>(source->GetInstance());
    ASSERT_NE(from, nullptr);
    from->flag = true;
    from->speed = 2.5f;
    from->title = QueltString("caf\xc3\xa9");
    from->big = -(int64_t(1) << 40);
    from->hidden = 11;
    from->transient = 12;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes);

    MonoBehaviour* copy = Object::Produce<MonoBehaviour>();
    ReadObjectFromVector(*copy, bytes);
    auto* to = reinterpret_cast<SampleTests::FieldMix*>(copy->GetInstance());
    ASSERT_NE(to, nullptr);
    EXPECT_TRUE(to->flag);
    EXPECT_EQ(to->speed, 2.5f);
    ASSERT_NE(to->title, nullptr);
    EXPECT_EQ(scriptruntime::StringToUtf8(to->title), "caf\xc3\xa9");
    EXPECT_EQ(to->big, -(int64_t(1) << 40));
    EXPECT_EQ(to->hidden, 0) << "private fields are not stored";
    EXPECT_EQ(to->transient, 0) << "NotSerialized fields are not stored";

    // The type tree names the stored fields after the component's own.
    TypeTree tree(kMemTypeTree);
    ASSERT_TRUE(GenerateTypeTree(*source, 0, tree));
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "speed").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "title").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "hidden").IsNull());
    Scripting::DestroyObjectChecked(copy);
    Scripting::DestroyObjectChecked(source);
}

TEST_F(SampleComponentTest, EngineScriptSideFormatsStackTracesAndExceptions)
{
    ScriptingInvocation invocation(FindScriptingMethod("Assembly-CSharp.dll", "SampleTests", "Tracer", "Capture"));
    invocation.arguments.AddInt(1);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(SampleTests::Tracer::Captured(), "SampleTests.Tracer:Capture (System.Int32 depth)\n");

    ScriptingObjectPtr thrown = scriptruntime::NewException(nullptr, "System", "InvalidOperationException", "broken");
    ManagedExceptionInfo info;
    ExtractExceptionInfo(thrown, info);
    EXPECT_EQ(std::string(info.message.c_str()), "System.InvalidOperationException: broken");
}

TEST_F(SampleComponentTest, ComponentNamedBeforeItsScriptWasReadIsBoundByItsOwnRead)
{
    const ScriptObjectSerializationHooks& hooks = GetScriptObjectSerializationHooks();
    ASSERT_NE(hooks.setupScriptComponent, nullptr);
    EXPECT_TRUE(IsScriptObjectClass(MonoBehaviour::GetTypeStatic()));
    EXPECT_FALSE(IsScriptObjectClass(MonoScript::GetTypeStatic()));

    // What the file's script table does before either object is read.
    MonoScript* script = Object::Produce<MonoScript>();
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    hooks.setScriptInstanceID(*behaviour, script->GetInstanceID());
    hooks.setupScriptComponent(*behaviour, script, nullptr);
    EXPECT_EQ(behaviour->GetInstance(), nullptr) << "a script asset not read yet names no class";
    EXPECT_EQ(hooks.scriptInstanceID(*behaviour), script->GetInstanceID());

    // The script is read, then the component: its read binds the instance and its fields.
    script->Init(core::string(), core::string("SampleComponent"), core::string("QueltSample"), core::string("Assembly-CSharp"));
    script->RebuildCache();
    EXPECT_STREQ(hooks.scriptClassName(*script), "SampleComponent");
    MonoBehaviour* source = Object::Produce<MonoBehaviour>();
    source->SetScript(script);
    QuitAfterFrames(source) = 9;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes);
    ReadObjectFromVector(*behaviour, bytes);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(QuitAfterFrames(behaviour), 9);
    Scripting::DestroyObjectChecked(source);
    Scripting::DestroyObjectChecked(behaviour);
    Scripting::DestroyObjectChecked(script);
}

TEST_F(SampleComponentTest, ApplicationQuitCallsSetAndClearTheRequest)
{
    using Quit = void (*)(int32_t);
    using NoArgs = void (*)();
    auto quit = reinterpret_cast<Quit>(const_cast<void*>(scriptruntime::LookupInternalCall("QueltEngine.Application::Quit")));
    auto unload = reinterpret_cast<NoArgs>(const_cast<void*>(scriptruntime::LookupInternalCall("QueltEngine.Application::Unload")));
    auto cancel =
        reinterpret_cast<NoArgs>(const_cast<void*>(scriptruntime::LookupInternalCall("QueltEngine.Application::CancelQuit")));
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(unload, nullptr);
    ASSERT_NE(cancel, nullptr);

    unload();
    EXPECT_TRUE(m_Input->m_QuitRequested);
    EXPECT_FALSE(m_Input->m_ShouldQuit);
    quit(3);
    EXPECT_TRUE(m_Input->m_QuitRequested);
    EXPECT_TRUE(m_Input->m_ShouldQuit);
    EXPECT_EQ(m_Input->m_ExitCode, 3);
    cancel();
    EXPECT_FALSE(m_Input->m_QuitRequested);
    EXPECT_FALSE(m_Input->m_ShouldQuit);
    EXPECT_EQ(m_Input->m_ExitCode, 0);

    // Without an input manager the calls do nothing.
    SetManagerInContext(kInputManager, nullptr);
    quit(1);
    unload();
    cancel();
    SetManagerInContext(kInputManager, m_Input);
    EXPECT_FALSE(m_Input->m_ShouldQuit);
}
} // namespace
