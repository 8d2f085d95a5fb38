// The component-attribute questions, script streams read for native files,
// memory-snapshot metadata and the player connection's script side.
#include "ScriptApiFixture.h"

#include <cstdlib>
#include <unistd.h>

#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/QueltEngineServices.h"

namespace sr = scriptruntime;
using namespace QueltEngine;
using QueltEngine::Networking::PlayerConnection::PlayerConnection;

namespace ServiceTestScripts
{
struct B : QueltEngine::MonoBehaviour {};
struct C : B {};
struct Plain : QueltEngine::MonoBehaviour {};
struct OneRequire : QueltEngine::MonoBehaviour {};
struct TwoRequires : QueltEngine::MonoBehaviour {};
struct AlwaysBase : QueltEngine::MonoBehaviour {};
struct AlwaysChild : AlwaysBase {};
struct Ordered : QueltEngine::MonoBehaviour {};
struct Ordered2 : Ordered {};

std::vector<std::string> g_Calls;
// A stream over fixed bytes; the flags say what it allows.
struct TestStream : System::IO::Stream
{
    bool canRead, canSeek;
    int64_t position;
    bool get_CanRead() { g_Calls.push_back("CanRead"); return canRead; }
    bool get_CanSeek() { g_Calls.push_back("CanSeek"); return canSeek; }
    int64_t get_Length() { return 10; }
    int32_t Read(sr::Array* buffer, int32_t offset, int32_t count)
    {
        for (int32_t n = 0; n < count; ++n)
            static_cast<uint8_t*>(sr::ArrayElements(buffer))[offset + n] = uint8_t(position + n);
        position += count;
        return count;
    }
    int64_t Seek(int64_t offset, int32_t) { position = offset; return position; }
};
// A recording native connection.
struct RecordingConnection : sr::Object
{
    int32_t polls;
    void Initialize() { g_Calls.push_back("initialize"); }
    void DisconnectAll() { g_Calls.push_back("disconnect all"); }
    void SendMessage(System::Guid id, sr::Array*, int32_t player) { g_Calls.push_back("send " + id.ToText() + " to " + std::to_string(player)); }
    bool TrySendMessage(System::Guid, sr::Array*, int32_t) { g_Calls.push_back("try send"); return true; }
    void Poll() { ++polls; }
    void RegisterInternal(System::Guid id) { g_Calls.push_back("register " + id.ToText()); }
    void UnregisterInternal(System::Guid id) { g_Calls.push_back("unregister " + id.ToText()); }
    bool IsConnected() { return true; }
};
struct Receiver : sr::Object
{
    void OnMessage(Networking::PlayerConnection::ConnectionMessageArgs* args)
    {
        g_Calls.push_back("message from " + std::to_string(args->playerId) + " bytes " + std::to_string(args->data ? args->data->maxLength : 0));
    }
    void OnPlayer(int32_t player) { g_Calls.push_back("player " + std::to_string(player)); }
    void OnMeta(Profiling::Memory::Experimental::SnapshotMetaInfo* info)
    {
        sr::WriteBarrier(&info->content, S("ab"));
        sr::WriteBarrier(&info->platform, S("c"));
    }
    void OnSnapshot(sr::String* path, bool ok) { g_Calls.push_back("snapshot " + sr::StringToUtf8(path) + (ok ? " ok" : " failed")); }
};
} // namespace ServiceTestScripts

namespace
{
constexpr const char* kGame = "Assembly-CSharp.dll";
sr::TypeRef Attr(const char* name) { return sr::TypeRef::Named("QueltEngine", name); }
sr::TypeRef TypeOfClass(sr::Class* (*get)()) { return sr::TypeRef{ sr::ElementType::Class, get }; }
std::function<void(sr::Object*)> Requires(std::vector<const char*> names)
{
    return [names](sr::Object* attribute) {
        const char* fields[] = { "m_Type0", "m_Type1", "m_Type2" };
        for (size_t n = 0; n < names.size(); ++n)
        {
            sr::Object* type = sr::ClassGetTypeObject(sr::FindClassAnywhere("ServiceTest", names[n]));
            sr::SetFieldValue(attribute, sr::ClassGetFieldFromName(attribute->klass, fields[n]), &type);
        }
    };
}
} // namespace

using namespace ServiceTestScripts;
QUELT_SCRIPT_CLASS(ServiceTestScripts::B, kGame, "ServiceTest", "B")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Attribute(Attr("DisallowMultipleComponent"));
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::C, kGame, "ServiceTest", "C") { decl.Parent<ServiceTestScripts::B>().Attribute(Attr("DisallowMultipleComponent")); }
QUELT_SCRIPT_CLASS(ServiceTestScripts::Plain, kGame, "ServiceTest", "Plain") { decl.Parent<QueltEngine::MonoBehaviour>(); }
QUELT_SCRIPT_CLASS(ServiceTestScripts::OneRequire, kGame, "ServiceTest", "OneRequire")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Attribute(Attr("RequireComponent"), Requires({ "Plain" }));
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::TwoRequires, kGame, "ServiceTest", "TwoRequires")
{
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Attribute(Attr("RequireComponent"), Requires({ "Plain" }))
        .Attribute(Attr("RequireComponent"), Requires({ "B" }));
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::AlwaysBase, kGame, "ServiceTest", "AlwaysBase")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Attribute<QueltEngine::ExecuteAlways>().Attribute<QueltEngine::ExecuteInEditMode>();
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::AlwaysChild, kGame, "ServiceTest", "AlwaysChild") { decl.Parent<ServiceTestScripts::AlwaysBase>(); }
QUELT_SCRIPT_CLASS(ServiceTestScripts::Ordered, kGame, "ServiceTest", "Ordered")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Attribute<QueltEngine::DefaultExecutionOrder>([](QueltEngine::DefaultExecutionOrder* o) { o->m_Order = -20; });
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::Ordered2, kGame, "ServiceTest", "Ordered2") { decl.Parent<ServiceTestScripts::Ordered>(); }
QUELT_SCRIPT_CLASS(ServiceTestScripts::TestStream, kGame, "ServiceTest", "TestStream")
{
    using T = ServiceTestScripts::TestStream;
    decl.Parent<System::IO::Stream>()
        .Field<&T::canRead>("canRead")
        .Field<&T::canSeek>("canSeek")
        .Field<&T::position>("position")
        .Method<&T::get_CanRead>("get_CanRead")
        .Method<&T::get_CanSeek>("get_CanSeek")
        .Method<&T::get_Length>("get_Length")
        .Method<&T::Read>("Read")
        .Method<&T::Seek>("Seek");
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::RecordingConnection, kGame, "ServiceTest", "RecordingConnection")
{
    using R = ServiceTestScripts::RecordingConnection;
    decl.Implements("QueltEngine", "IPlayerConnectionNative")
        .Field<&R::polls>("polls")
        .Method<&R::Initialize>("Initialize")
        .Method<&R::DisconnectAll>("DisconnectAll")
        .Method<&R::SendMessage>("SendMessage")
        .Method<&R::TrySendMessage>("TrySendMessage")
        .Method<&R::Poll>("Poll")
        .Method<&R::RegisterInternal>("RegisterInternal")
        .Method<&R::UnregisterInternal>("UnregisterInternal")
        .Method<&R::IsConnected>("IsConnected");
}
QUELT_SCRIPT_CLASS(ServiceTestScripts::Receiver, kGame, "ServiceTest", "Receiver")
{
    using R = ServiceTestScripts::Receiver;
    decl.Method<&R::OnMessage>("OnMessage").Method<&R::OnPlayer>("OnPlayer").Method<&R::OnMeta>("OnMeta").Method<&R::OnSnapshot>("OnSnapshot");
}

namespace
{
class ServicesTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly(kGame);
        receiver = sr::NewObject(sr::ClassOf<Receiver>::Get());
        keep = sr::GCHandleNew(receiver, false);
        g_Calls.clear();
    }
    void TearDown() override
    {
        PlayerConnection::connectionNative = nullptr;
        if (!QueltEngine::Object::IsNull(PlayerConnection::s_Instance))
            QueltEngine::Object::DestroyImmediate(PlayerConnection::s_Instance);
        PlayerConnection::s_Instance = nullptr;
        // The script asset made for the connection's class lives for the run in
        // the player; the test frees it with the object model.
        for (int32_t id : GetRuntimeScriptList())
            if (::Object* script = ::Object::IDToPointer(id))
                ::Object::Delete(script);
        GetRuntimeScriptList().clear();
        Profiling::Memory::Experimental::MemoryProfiler::createMetaData = nullptr;
        Profiling::Memory::Experimental::MemoryProfiler::snapshotFinished = nullptr;
        sr::GCHandleFree(keep);
        ScriptApiTest::TearDown();
    }
    static sr::Object* TypeOf(sr::Class* k) { return sr::ClassGetTypeObject(k); }
    sr::DelegateObject* Callback(const char* method)
    {
        for (sr::Method* m : receiver->klass->methods)
            if (m->name == method)
                return sr::DelegateCreate(sr::ClassOf<System::Action1>::Get(), receiver, m);
        return nullptr;
    }
    sr::Object* receiver = nullptr;
    uint32_t keep = 0;
};

TEST_F(ServicesTest, TheFourAttributeQuestions)
{
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(sr::ClassOf<C>::Get())), TypeOf(sr::ClassOf<B>::Get()));
    sr::Array* one = AttributeHelperEngine::GetRequiredComponents(TypeOf(sr::ClassOf<OneRequire>::Get()));
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->maxLength, 3u);
    auto** types = static_cast<sr::Object**>(sr::ArrayElements(one));
    EXPECT_EQ(types[0], TypeOf(sr::ClassOf<Plain>::Get()));
    EXPECT_EQ(types[1], nullptr);
    EXPECT_EQ(types[2], nullptr);
    sr::Array* two = AttributeHelperEngine::GetRequiredComponents(TypeOf(sr::ClassOf<TwoRequires>::Get()));
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->maxLength, 2u);
    EXPECT_EQ(static_cast<sr::Object**>(sr::ArrayElements(two))[1], TypeOf(sr::ClassOf<B>::Get()));
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(TypeOf(sr::ClassOf<AlwaysChild>::Get())), 2);
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(nullptr), 0);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf(sr::ClassOf<Ordered>::Get())), -20);
    EXPECT_EQ(Raised([] { AttributeHelperEngine::GetExecuteMode(nullptr); }).first, "System.NullReferenceException");

    sr::Object* plain = TypeOf(sr::ClassOf<Plain>::Get());
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(plain), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(plain), nullptr);
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(plain), 0);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(plain), 0);
}

TEST_F(ServicesTest, StreamFunctionsCheckTheirArgumentsInOrderBeforeTheStream)
{
    auto* stream = static_cast<TestStream*>(sr::NewObject(sr::ClassOf<TestStream>::Get()));
    stream->canRead = stream->canSeek = true;
    int64_t length = 0;
    EXPECT_EQ(Raised([] { ManagedStreamHelpers::ManagedStreamLength(nullptr, 0); }).first, "System.ArgumentException");
    EXPECT_EQ(Raised([] { ManagedStreamHelpers::ManagedStreamLength(nullptr, 1); }).first, "System.ArgumentNullException");
    ManagedStreamHelpers::ManagedStreamLength(stream, reinterpret_cast<intptr_t>(&length));
    EXPECT_EQ(length, 10);
    sr::Array* buffer = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U1), 8);
    int32_t read = 0;
    int64_t position = 0;
    ManagedStreamHelpers::ManagedStreamSeek(3, 0, stream, reinterpret_cast<intptr_t>(&position));
    ManagedStreamHelpers::ManagedStreamRead(buffer, 2, 4, stream, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(read, 4);
    EXPECT_EQ(static_cast<uint8_t*>(sr::ArrayElements(buffer))[2], 3);

    // A write-only stream fails every operation at the read check; nothing is stored.
    stream->canRead = false;
    length = -1;
    g_Calls.clear();
    EXPECT_EQ(Raised([&] { ManagedStreamHelpers::ManagedStreamLength(stream, reinterpret_cast<intptr_t>(&length)); }).first, "System.ArgumentException");
    EXPECT_EQ(Raised([&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 1, stream, reinterpret_cast<intptr_t>(&read)); }).first,
              "System.ArgumentException");
    EXPECT_EQ(length, -1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "CanRead", "CanRead" }));
    stream->canRead = true;
    stream->canSeek = false;
    EXPECT_EQ(Raised([&] { ManagedStreamHelpers::ManagedStreamSeek(0, 0, stream, reinterpret_cast<intptr_t>(&position)); }).first,
              "System.ArgumentException");

    auto* destroyed = DestroyedObjectException::New(nullptr);
    EXPECT_EQ(uint32_t(destroyed->_HResult), 0x80004003u);
}

TEST_F(ServicesTest, SnapshotMetadataIsWrittenFieldByField)
{
    using Profiling::Memory::Experimental::MemoryProfiler;
    EXPECT_EQ(MemoryProfiler::PrepareMetadata()->maxLength, 0u);
    sr::WriteBarrier(&MemoryProfiler::createMetaData, Callback("OnMeta"));
    sr::Array* bytes = MemoryProfiler::PrepareMetadata();
    const std::vector<uint8_t> expected = { 2, 0, 0, 0, 97, 0, 98, 0, 1, 0, 0, 0, 99, 0, 0, 0, 0, 0 };
    ASSERT_EQ(bytes->maxLength, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(sr::ArrayElements(bytes)), static_cast<uint8_t*>(sr::ArrayElements(bytes)) + expected.size()),
              expected);
    EXPECT_EQ(Raised([&] { MemoryProfiler::WriteIntToByteArray(bytes, 16, 1); }).first, "System.IndexOutOfRangeException");
    EXPECT_EQ(MemoryProfiler::WriteStringToByteArray(bytes, 5, S("")), 5);

    sr::Method* onSnapshot = nullptr;
    for (sr::Method* m : receiver->klass->methods)
        if (m->name == "OnSnapshot")
            onSnapshot = m;
    sr::WriteBarrier(&MemoryProfiler::snapshotFinished, sr::DelegateCreate(sr::ClassOf<System::Action>::Get(), receiver, onSnapshot));
    MemoryProfiler::FinalizeSnapshot(S("snap"), true);
    MemoryProfiler::FinalizeSnapshot(S("snap"), true);
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "snapshot snap ok" });
}

TEST_F(ServicesTest, PlayerConnectionSubscriptionsAndMessages)
{
    auto* native = static_cast<RecordingConnection*>(sr::NewObject(sr::ClassOf<RecordingConnection>::Get()));
    sr::WriteBarrier(&PlayerConnection::connectionNative, native);
    PlayerConnection* connection = PlayerConnection::get_instance();
    ASSERT_NE(connection, nullptr);
    System::Guid id{};
    ASSERT_TRUE(System::Guid::Parse("0a1b2c3d-0000-4000-8000-00000000000f", id));
    EXPECT_EQ(id.ToText(), "0a1b2c3d-0000-4000-8000-00000000000f");

    connection->Register(id, Callback("OnMessage"));
    connection->Register(id, Callback("OnMessage"));
    ASSERT_EQ(connection->m_PlayerEditorConnectionEvents->Find(id)->subscriberCount, 2);
    const uint8_t payload[] = { 1, 2, 3 };
    PlayerConnection::MessageCallbackInternal(reinterpret_cast<intptr_t>(payload), 3, 4, S(id.ToText().c_str()));
    connection->Unregister(id, Callback("OnMessage"));
    EXPECT_NE(connection->m_PlayerEditorConnectionEvents->Find(id), nullptr);
    connection->Unregister(id, Callback("OnMessage"));
    EXPECT_EQ(connection->m_PlayerEditorConnectionEvents->Find(id), nullptr);
    // Made as a scriptable object, which enables it: the native side is initialised.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "initialize", "register " + id.ToText(), "message from 4 bytes 3", "message from 4 bytes 3",
                                                  "unregister " + id.ToText() }));

    // A message nobody listens to is one error entry.
    PlayerConnection::MessageCallbackInternal(0, 0, 4, S(id.ToText().c_str()));
    EXPECT_EQ(Log().size(), 1u);

    // Waiting with timeout 0 subscribes and unsubscribes without polling.
    g_Calls.clear();
    EXPECT_FALSE(connection->WaitForMessage(id, 0));
    EXPECT_EQ(native->polls, 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "register " + id.ToText(), "unregister " + id.ToText() }));
    EXPECT_FALSE(connection->WaitForMessage(id, 5));
    EXPECT_GT(native->polls, 0);

    // Tools already connected are told at once.
    g_Calls.clear();
    PlayerConnection::ConnectedCallbackInternal(1);
    PlayerConnection::ConnectedCallbackInternal(2);
    connection->RegisterConnection(Callback("OnPlayer"));
    PlayerConnection::ConnectedCallbackInternal(3);
    connection->RegisterDisconnection(Callback("OnPlayer"));
    PlayerConnection::DisconnectedCallback(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "player 1", "player 2", "player 3", "player 2" }));
    EXPECT_EQ(Events::ObjectList::Count(connection->m_connectedPlayers), 2);

    g_Calls.clear();
    const System::Guid empty{};
    EXPECT_EQ(Raised([&] { connection->Send(empty, nullptr); }).first, "System.ArgumentException");
    EXPECT_EQ(Raised([&] { connection->Register(empty, Callback("OnMessage")); }).first, "System.ArgumentException");
    connection->Send(id, nullptr);
    EXPECT_TRUE(connection->TrySend(id, nullptr));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "send " + id.ToText() + " to 0", "try send" }));

    // The engine's own connection object: inert, never connected.
    PlayerConnectionInternal* inert = PlayerConnectionInternal::New();
    EXPECT_FALSE(inert->IsConnected());
    EXPECT_FALSE(inert->TrySendMessage(id, nullptr, 0));
    EXPECT_EQ(Raised([&] { inert->SendMessage(empty, nullptr, 0); }).first, "System.ArgumentException");
}
} // namespace

namespace
{
TEST_F(ServicesTest, PreferencesWriteThroughTheHostStoreAndReadWithDefaults)
{
    char dir[] = "/tmp/prefsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    platform::NSUserDefaults::SetStandardPath(std::string(dir) + "/standard.plist");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(S("level"), 7);
    PlayerPrefs::SetFloat(S("volume"), 0.5f);
    PlayerPrefs::SetString(S("name"), nullptr);    // null stores the empty text
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetIntOrZero(S("level")), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S("volume"), 1.0f), 0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("name")));
    EXPECT_EQ(sr::StringToUtf8(PlayerPrefs::GetString(S("name"), S("x"))), "");
    sr::String* missing = PlayerPrefs::GetStringOrEmpty(S("missing"));
    ASSERT_NE(missing, nullptr);    // the empty text, not null
    EXPECT_EQ(missing->length, 0);
    EXPECT_EQ(PlayerPrefs::GetIntOrZero(S("missing")), 0);
    PlayerPrefs::DeleteKey(S("level"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("level")));
    PlayerPrefs::DeleteAll();
    platform::NSUserDefaults::SetStandardPath("");
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}
} // namespace
