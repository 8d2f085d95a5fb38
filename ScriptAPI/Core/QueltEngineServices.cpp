#include "ScriptAPI/Core/QueltEngineServices.h"

#include "ScriptAPI/Core/ScriptText.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace sr = scriptruntime;

// ---------------------------------------------------------------------------
// GUIDs.

bool System::Guid::IsEmpty() const
{
    static const Guid kEmpty{};
    return std::memcmp(this, &kEmpty, sizeof(Guid)) == 0;
}

std::string System::Guid::ToText() const
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uint32_t(a), uint16_t(b), uint16_t(c), d, e, f,
                  g, h, i, j, k);
    return text;
}

bool System::Guid::Parse(const std::string& text, Guid& out)
{
    std::string digits;
    if (text.size() == 36) {
        for (size_t p : {8, 13, 18, 23})
            if (text[p] != '-')
                return false;
        for (size_t p = 0; p < text.size(); ++p)
            if (p != 8 && p != 13 && p != 18 && p != 23)
                digits.push_back(text[p]);
    } else if (text.size() == 32) {
        digits = text;
    } else {
        return false;
    }
    uint8_t bytes[16];
    for (int n = 0; n < 16; ++n) {
        unsigned value = 0;
        for (int half = 0; half < 2; ++half) {
            const char c = digits[size_t(n * 2 + half)];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
            else return false;
        }
        bytes[n] = uint8_t(value);
    }
    out.a = int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
    out.b = int16_t(bytes[4] << 8 | bytes[5]);
    out.c = int16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(&out.d, bytes + 8, 8);
    return true;
}

namespace QueltEngine {

namespace {
[[noreturn]] void RaiseNull()
{
    sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

sr::Class* ClassOfType(sr::Object* type)
{
    if (type == nullptr)
        RaiseNull();
    return sr::ClassFromTypeObject(type);
}

sr::Class* CoreClass(const char* name)
{
    return sr::ClassFromName(sr::FindImage("QueltEngine.CoreModule.dll"), "QueltEngine", name);
}

bool Carries(sr::Class* k, sr::Class* attribute)
{
    return attribute != nullptr && !sr::ClassGetCustomAttributes(k, attribute, false).empty();
}

// The operation of an implementation, found by name and parameter count.
sr::Method* Operation(sr::Class* klass, const char* name, size_t parameters)
{
    for (sr::Class* c = klass; c != nullptr; c = c->parent)
        for (sr::Method* m : c->methods)
            if (m->body && !(m->flags & sr::kMethodAttrStatic) && m->name == name && m->params.size() == parameters)
                return m;
    sr::Throw("System", "MissingMethodException", (std::string("Method '") + name + "' not found.").c_str());
}
} // namespace

// ---------------------------------------------------------------------------
// Component attributes.

sr::Object* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(sr::Object* type)
{
    sr::Class* monoBehaviour = sr::ClassOf<MonoBehaviour>::Get();
    sr::Class* disallow = CoreClass("DisallowMultipleComponent");
    sr::Class* found = nullptr;
    for (sr::Class* k = ClassOfType(type); k != nullptr && k != monoBehaviour; k = k->parent)
        if (Carries(k, disallow))
            found = k;
    return found ? sr::ClassGetTypeObject(found) : nullptr;
}

sr::Array* AttributeHelperEngine::GetRequiredComponents(sr::Object* klass)
{
    sr::Class* monoBehaviour = sr::ClassOf<MonoBehaviour>::Get();
    sr::Class* require = CoreClass("RequireComponent");
    sr::Class* typeClass = sr::FindClassAnywhere("System", "Type");
    if (require == nullptr)
        return nullptr;
    sr::Field* typeFields[3] = {sr::ClassGetFieldFromName(require, "m_Type0"), sr::ClassGetFieldFromName(require, "m_Type1"),
                                sr::ClassGetFieldFromName(require, "m_Type2")};
    std::vector<sr::Object*> result;
    bool any = false;
    for (sr::Class* k = ClassOfType(klass); k != nullptr && k != monoBehaviour; k = k->parent) {
        const std::vector<sr::Object*> attributes = sr::ClassGetCustomAttributes(k, require, false);
        for (sr::Object* attribute : attributes) {
            sr::Object* types[3] = {};
            for (int n = 0; n < 3; ++n)
                if (typeFields[n])
                    sr::GetFieldValue(attribute, typeFields[n], &types[n]);
            if (!any && attributes.size() == 1 && k->parent == monoBehaviour) {
                sr::Array* answer = sr::NewArray(typeClass, 3);
                for (int n = 0; n < 3; ++n)
                    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(answer)) + n, types[n]);
                return answer;
            }
            any = true;
            for (sr::Object* t : types)
                if (t != nullptr)
                    result.push_back(t);
        }
    }
    if (!any)
        return nullptr;
    sr::Array* answer = sr::NewArray(typeClass, result.size());
    for (size_t n = 0; n < result.size(); ++n)
        sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(answer)) + n, result[n]);
    return answer;
}

int32_t AttributeHelperEngine::GetExecuteMode(sr::Object* klass)
{
    sr::Class* k = ClassOfType(klass);
    if (Carries(k, sr::ClassOf<ExecuteAlways>::Get()))
        return 2;
    if (Carries(k, sr::ClassOf<ExecuteInEditMode>::Get()))
        return 1;
    return 0;
}

int32_t AttributeHelperEngine::CheckIsEditorScript(sr::Object* klass)
{
    if (klass == nullptr)
        return 0;
    sr::Class* monoBehaviour = sr::ClassOf<MonoBehaviour>::Get();
    for (sr::Class* k = ClassOfType(klass); k != nullptr && k != monoBehaviour; k = k->parent)
        if (int32_t mode = GetExecuteMode(sr::ClassGetTypeObject(k)); mode > 0)
            return mode;
    return 0;
}

sr::Object* AttributeHelperEngine::FindAttributeOfType(sr::Object* klass, sr::Class* attributeClass)
{
    const std::vector<sr::Object*> found = sr::ClassGetCustomAttributes(ClassOfType(klass), attributeClass, true);
    return found.empty() ? nullptr : found[0];
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(sr::Object* klass)
{
    auto* order = static_cast<DefaultExecutionOrder*>(FindAttributeOfType(klass, sr::ClassOf<DefaultExecutionOrder>::Get()));
    return order ? order->m_Order : 0;
}

// ---------------------------------------------------------------------------
// Script streams read by native files.

void ManagedStreamHelpers::CheckStreamArgument(sr::Object* stream)
{
    if (stream == nullptr)
        sr::Raise(sr::NewArgumentNullException("stream"));
    auto ask = [&](const char* property) {
        sr::Object* answer = sr::Invoke(Operation(stream->klass, property, 0), stream, nullptr, nullptr);
        return answer != nullptr && *static_cast<bool*>(sr::Unbox(answer));
    };
    if (!ask("get_CanRead"))
        sr::Throw("System", "ArgumentException", "Stream does not support reading. (Parameter 'stream')");
    if (!ask("get_CanSeek"))
        sr::Throw("System", "ArgumentException", "Stream does not support seeking. (Parameter 'stream')");
}

namespace {
void CheckResultAddress(intptr_t address)
{
    if (address == 0)
        sr::Throw("System", "ArgumentException", "Return value address cannot be 0. (Parameter 'returnValueAddress')");
}
} // namespace

void ManagedStreamHelpers::ManagedStreamRead(sr::Array* buffer, int32_t offset, int32_t count, sr::Object* stream, intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    CheckStreamArgument(stream);
    void* args[] = {buffer, &offset, &count};
    sr::Object* read = sr::Invoke(Operation(stream->klass, "Read", 3), stream, args, nullptr);
    *reinterpret_cast<int32_t*>(returnValueAddress) = read ? *static_cast<int32_t*>(sr::Unbox(read)) : 0;
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, int32_t origin, sr::Object* stream, intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    CheckStreamArgument(stream);
    void* args[] = {&offset, &origin};
    sr::Object* position = sr::Invoke(Operation(stream->klass, "Seek", 2), stream, args, nullptr);
    *reinterpret_cast<int64_t*>(returnValueAddress) = position ? *static_cast<int64_t*>(sr::Unbox(position)) : 0;
}

void ManagedStreamHelpers::ManagedStreamLength(sr::Object* stream, intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    CheckStreamArgument(stream);
    sr::Object* length = sr::Invoke(Operation(stream->klass, "get_Length", 0), stream, nullptr, nullptr);
    *reinterpret_cast<int64_t*>(returnValueAddress) = length ? *static_cast<int64_t*>(sr::Unbox(length)) : 0;
}

// ---------------------------------------------------------------------------
// Preferences and the download cache.

PlayerPrefsWriteException* PlayerPrefsWriteException::New(String* message)
{
    auto* e = static_cast<PlayerPrefsWriteException*>(sr::NewObject(sr::ClassOf<PlayerPrefsWriteException>::Get()));
    sr::WriteBarrier(&e->_message, message);
    return e;
}

namespace {
constexpr const char* kPrefsWriteFailed = "Could not store preference value";
void CheckWrite(bool stored)
{
    if (!stored)
        sr::Raise(PlayerPrefsWriteException::New(QueltString(kPrefsWriteFailed)));
}
} // namespace

#define PREFS_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.PlayerPrefs::" Name)
void PlayerPrefs::SetInt(String* key, int32_t value) { CheckWrite(PREFS_ICALL(bool (*)(String*, int32_t), "TrySetInt")(key, value)); }
void PlayerPrefs::SetFloat(String* key, float value) { CheckWrite(PREFS_ICALL(bool (*)(String*, float), "TrySetFloat")(key, value)); }
void PlayerPrefs::SetString(String* key, String* value)
{
    CheckWrite(PREFS_ICALL(bool (*)(String*, String*), "TrySetSetString")(key, value));
}
int32_t PlayerPrefs::GetInt(String* key, int32_t defaultValue) { return PREFS_ICALL(int32_t (*)(String*, int32_t), "GetInt")(key, defaultValue); }
float PlayerPrefs::GetFloat(String* key, float defaultValue) { return PREFS_ICALL(float (*)(String*, float), "GetFloat")(key, defaultValue); }
String* PlayerPrefs::GetString(String* key, String* defaultValue)
{
    return PREFS_ICALL(String* (*)(String*, String*), "GetString")(key, defaultValue);
}
String* PlayerPrefs::GetStringOrEmpty(String* key) { return GetString(key, QueltString("")); }
bool PlayerPrefs::HasKey(String* key) { return PREFS_ICALL(bool (*)(String*), "HasKey")(key); }
void PlayerPrefs::DeleteKey(String* key) { PREFS_ICALL(void (*)(String*), "DeleteKey")(key); }
void PlayerPrefs::DeleteAll() { PREFS_ICALL(void (*)(), "DeleteAll")(); }
void PlayerPrefs::Save() { PREFS_ICALL(void (*)(), "Save")(); }

bool Caching::ClearCache() { return QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Caching::ClearCache")(); }

DestroyedObjectException* DestroyedObjectException::New(String* message)
{
    auto* e = static_cast<DestroyedObjectException*>(sr::NewObject(sr::ClassOf<DestroyedObjectException>::Get()));
    sr::WriteBarrier(&e->_message, message ? message : QueltString("The object you want to use has been destroyed."));
    e->_HResult = int32_t(0x80004003u);
    return e;
}

// ---------------------------------------------------------------------------
// Memory-snapshot metadata.

namespace Profiling::Memory::Experimental {

sr::DelegateObject* MemoryProfiler::snapshotFinished = nullptr;
sr::DelegateObject* MemoryProfiler::createMetaData = nullptr;

int32_t MemoryProfiler::WriteIntToByteArray(sr::Array* array, int32_t offset, int32_t value)
{
    if (array == nullptr)
        RaiseNull();
    if (offset < 0 || uint64_t(offset) + 4 > array->maxLength)
        sr::Throw("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    auto* bytes = static_cast<uint8_t*>(sr::ArrayElements(array));
    for (int n = 0; n < 4; ++n)
        bytes[offset + n] = uint8_t(uint32_t(value) >> (8 * n));
    return offset + 4;
}

int32_t MemoryProfiler::WriteStringToByteArray(sr::Array* array, int32_t offset, String* value)
{
    if (value == nullptr || array == nullptr)
        RaiseNull();
    if (value->length == 0)
        return offset;
    if (offset < 0 || uint64_t(offset) + uint64_t(value->length) * 2 > array->maxLength)
        sr::Throw("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    auto* bytes = static_cast<uint8_t*>(sr::ArrayElements(array));
    for (int32_t n = 0; n < value->length; ++n) {
        bytes[offset++] = uint8_t(value->chars[n] & 0xFF);
        bytes[offset++] = uint8_t(value->chars[n] >> 8);
    }
    return offset;
}

sr::Array* MemoryProfiler::PrepareMetadata()
{
    sr::Class* byteClass = sr::PrimitiveClass(sr::ElementType::U1);
    if (createMetaData == nullptr)
        return sr::NewArray(byteClass, 0);
    auto* info = static_cast<SnapshotMetaInfo*>(sr::NewObject(sr::ClassOf<SnapshotMetaInfo>::Get()));
    void* args[] = {info};
    sr::DelegateInvoke(createMetaData, args);
    if (info->content == nullptr || info->platform == nullptr)
        RaiseNull();
    sr::Array* raw = nullptr;
    int32_t width = 0, height = 0, format = 0;
    const bool screenshot = !QueltEngine::Object::IsNull(info->screenshot);
    if (screenshot) {
        raw = QUELT_SCRIPT_ICALL(sr::Array* (*)(QueltEngine::Object*), "QueltEngine.Texture2D::GetRawTextureData")(info->screenshot);
        width = QUELT_SCRIPT_ICALL(int32_t (*)(QueltEngine::Object*), "QueltEngine.Texture::GetDataWidth")(info->screenshot);
        height = QUELT_SCRIPT_ICALL(int32_t (*)(QueltEngine::Object*), "QueltEngine.Texture::GetDataHeight")(info->screenshot);
        format = QUELT_SCRIPT_ICALL(int32_t (*)(QueltEngine::Object*), "QueltEngine.Texture2D::get_format")(info->screenshot);
    }
    const int64_t rawLength = raw ? int64_t(raw->maxLength) : 0;
    const int64_t size = 2 * (int64_t(info->content->length) + info->platform->length) + (screenshot ? rawLength + 24 : 12);
    sr::Array* bytes = sr::NewArray(byteClass, uintptr_t(size));
    int32_t at = 0;
    at = WriteIntToByteArray(bytes, at, info->content->length);
    at = WriteStringToByteArray(bytes, at, info->content);
    at = WriteIntToByteArray(bytes, at, info->platform->length);
    at = WriteStringToByteArray(bytes, at, info->platform);
    if (screenshot) {
        at = WriteIntToByteArray(bytes, at, int32_t(rawLength));
        if (rawLength > 0)
            std::memcpy(static_cast<uint8_t*>(sr::ArrayElements(bytes)) + at, sr::ArrayElements(raw), size_t(rawLength));
        at += int32_t(rawLength);
        at = WriteIntToByteArray(bytes, at, width);
        at = WriteIntToByteArray(bytes, at, height);
        at = WriteIntToByteArray(bytes, at, format);
    } else {
        at = WriteIntToByteArray(bytes, at, 0);
    }
    ScriptAssert::AreEqualInts(int32_t(bytes->maxLength), at);
    return bytes;
}

void MemoryProfiler::FinalizeSnapshot(String* path, bool result)
{
    sr::DelegateObject* callback = snapshotFinished;
    if (callback == nullptr)
        return;
    snapshotFinished = nullptr;
    void* args[] = {path, &result};
    sr::DelegateInvoke(callback, args);
}

} // namespace Profiling::Memory::Experimental

// ---------------------------------------------------------------------------
// The editor connection's script side.

namespace {
constexpr const char* kEmptyGuidMessage = "Cant be Guid.Empty (Parameter 'messageId')";

void CheckMessageId(const System::Guid& id)
{
    if (id.IsEmpty())
        sr::Throw("System", "ArgumentException", kEmptyGuidMessage);
}

sr::String* GuidText(const System::Guid& id)
{
    return ScriptText::NewString(id.ToText());
}
} // namespace

#define PCI_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.PlayerConnectionInternal::" Name)

PlayerConnectionInternal* PlayerConnectionInternal::New()
{
    return static_cast<PlayerConnectionInternal*>(sr::NewObject(sr::ClassOf<PlayerConnectionInternal>::Get()));
}
void PlayerConnectionInternal::Initialize() { PCI_ICALL(void (*)(), "Initialize")(); }
void PlayerConnectionInternal::DisconnectAll() { PCI_ICALL(void (*)(), "DisconnectAll")(); }
void PlayerConnectionInternal::SendMessage(System::Guid messageId, sr::Array* data, int32_t playerId)
{
    CheckMessageId(messageId);
    PCI_ICALL(void (*)(sr::String*, sr::Array*, int32_t), "SendMessage")(GuidText(messageId), data, playerId);
}
bool PlayerConnectionInternal::TrySendMessage(System::Guid messageId, sr::Array* data, int32_t playerId)
{
    CheckMessageId(messageId);
    return PCI_ICALL(bool (*)(sr::String*, sr::Array*, int32_t), "TrySendMessage")(GuidText(messageId), data, playerId);
}
void PlayerConnectionInternal::Poll() { PCI_ICALL(void (*)(), "PollInternal")(); }
void PlayerConnectionInternal::RegisterInternal(System::Guid messageId)
{
    PCI_ICALL(void (*)(sr::String*), "RegisterInternal")(GuidText(messageId));
}
void PlayerConnectionInternal::UnregisterInternal(System::Guid messageId)
{
    PCI_ICALL(void (*)(sr::String*), "UnregisterInternal")(GuidText(messageId));
}
bool PlayerConnectionInternal::IsConnected() { return PCI_ICALL(bool (*)(), "IsConnected")(); }

namespace Networking::PlayerConnection {

namespace {
sr::Class* ArgsClass() { return sr::ClassOf<ConnectionMessageArgs>::Get(); }
sr::Class* IntClass() { return sr::PrimitiveClass(sr::ElementType::I4); }
} // namespace

System::Guid MessageSubscription::MessageTypeId()
{
    System::Guid id{};
    System::Guid::Parse(sr::StringToUtf8(m_messageTypeId), id);
    return id;
}

PlayerConnectionEvents* PlayerConnectionEvents::New()
{
    auto* events = static_cast<PlayerConnectionEvents*>(sr::NewObject(sr::ClassOf<PlayerConnectionEvents>::Get()));
    sr::WriteBarrier(&events->messageTypeSubscribers, Events::ObjectList::New());
    sr::WriteBarrier(&events->connectionEvent, Events::QueltEvent1::New(IntClass()));
    sr::WriteBarrier(&events->disconnectionEvent, Events::QueltEvent1::New(IntClass()));
    return events;
}

MessageSubscription* PlayerConnectionEvents::Find(System::Guid messageId)
{
    for (int32_t n = 0; n < Events::ObjectList::Count(messageTypeSubscribers); ++n) {
        auto* s = static_cast<MessageSubscription*>(Events::ObjectList::At(messageTypeSubscribers, n));
        const System::Guid id = s->MessageTypeId();
        if (std::memcmp(&id, &messageId, sizeof(id)) == 0)
            return s;
    }
    return nullptr;
}

Events::QueltEvent1* PlayerConnectionEvents::AddAndCreate(System::Guid messageId)
{
    MessageSubscription* s = Find(messageId);
    if (s == nullptr) {
        s = static_cast<MessageSubscription*>(sr::NewObject(sr::ClassOf<MessageSubscription>::Get()));
        sr::WriteBarrier(&s->m_messageTypeId, GuidText(messageId));
        s->subscriberCount = 0;
        sr::WriteBarrier(&s->messageCallback, Events::QueltEvent1::New(ArgsClass()));
        Events::ObjectList::Add(messageTypeSubscribers, s);
    }
    ++s->subscriberCount;
    return s->messageCallback;
}

void PlayerConnectionEvents::UnregisterManagedCallback(System::Guid messageId, sr::Object* callback)
{
    MessageSubscription* s = Find(messageId);
    if (s == nullptr)
        return;
    --s->subscriberCount;
    s->messageCallback->RemoveListenerAction(callback);
    if (s->subscriberCount <= 0)
        for (int32_t n = 0; n < Events::ObjectList::Count(messageTypeSubscribers); ++n)
            if (Events::ObjectList::At(messageTypeSubscribers, n) == s) {
                Events::ObjectList::RemoveAt(messageTypeSubscribers, n);
                break;
            }
}

void PlayerConnectionEvents::InvokeMessageIdSubscribers(System::Guid messageId, sr::Array* data, int32_t playerId)
{
    std::vector<MessageSubscription*> matching;
    for (int32_t n = 0; n < Events::ObjectList::Count(messageTypeSubscribers); ++n) {
        auto* s = static_cast<MessageSubscription*>(Events::ObjectList::At(messageTypeSubscribers, n));
        const System::Guid id = s->MessageTypeId();
        if (std::memcmp(&id, &messageId, sizeof(id)) == 0)
            matching.push_back(s);
    }
    if (matching.empty()) {
        Debug::LogError(ScriptText::NewString("No actions found for messageId: " + messageId.ToText()));
        return;
    }
    auto* args = static_cast<ConnectionMessageArgs*>(sr::NewObject(ArgsClass()));
    args->playerId = playerId;
    sr::WriteBarrier(&args->data, data);
    for (MessageSubscription* s : matching)
        s->messageCallback->Invoke(args);
}

sr::Object* PlayerConnection::connectionNative = nullptr;
PlayerConnection* PlayerConnection::s_Instance = nullptr;

void PlayerConnection::NativeCall(sr::Object* native, const char* operation, void** args)
{
    if (native == nullptr)
        RaiseNull();
    size_t count = 0;
    if (std::strcmp(operation, "SendMessage") == 0 || std::strcmp(operation, "TrySendMessage") == 0)
        count = 3;
    else if (std::strcmp(operation, "RegisterInternal") == 0 || std::strcmp(operation, "UnregisterInternal") == 0)
        count = 1;
    sr::Invoke(Operation(native->klass, operation, count), native, args, nullptr);
}

sr::Object* PlayerConnection::GetConnectionNativeApi()
{
    return connectionNative != nullptr ? connectionNative : PlayerConnectionInternal::New();
}

PlayerConnection* PlayerConnection::get_instance()
{
    if (QueltEngine::Object::IsNull(s_Instance)) {
        sr::Object* created = QUELT_SCRIPT_ICALL(sr::Object* (*)(sr::Object*, bool), "QueltEngine.ScriptableObject::CreateScriptableObjectInstanceFromType")(
            sr::ClassGetTypeObject(sr::ClassOf<PlayerConnection>::Get()), true);
        auto* instance = static_cast<PlayerConnection*>(created);
        if (instance != nullptr) {
            QUELT_SCRIPT_ICALL(void (*)(QueltEngine::Object*, int32_t), "QueltEngine.Object::set_hideFlags")(instance, 61);
            if (instance->m_PlayerEditorConnectionEvents == nullptr)
                sr::WriteBarrier(&instance->m_PlayerEditorConnectionEvents, PlayerConnectionEvents::New());
            if (instance->m_connectedPlayers == nullptr)
                sr::WriteBarrier(&instance->m_connectedPlayers, Events::ObjectList::New());
        }
        sr::WriteBarrier(&s_Instance, instance);
    }
    return s_Instance;
}

bool PlayerConnection::get_isConnected()
{
    sr::Object* native = GetConnectionNativeApi();
    sr::Object* answer = sr::Invoke(Operation(native->klass, "IsConnected", 0), native, nullptr, nullptr);
    return answer != nullptr && *static_cast<bool*>(sr::Unbox(answer));
}

void PlayerConnection::OnEnable()
{
    if (m_IsInitilized)
        return;
    m_IsInitilized = true;
    NativeCall(GetConnectionNativeApi(), "Initialize", nullptr);
}

void PlayerConnection::Register(System::Guid messageId, sr::Object* callback)
{
    if (messageId.IsEmpty())
        sr::Throw("System", "ArgumentException", kEmptyGuidMessage);
    if (!m_PlayerEditorConnectionEvents->HasType(messageId)) {
        void* args[] = {&messageId};
        NativeCall(GetConnectionNativeApi(), "RegisterInternal", args);
    }
    m_PlayerEditorConnectionEvents->AddAndCreate(messageId)->AddListener(callback);
}

void PlayerConnection::Unregister(System::Guid messageId, sr::Object* callback)
{
    m_PlayerEditorConnectionEvents->UnregisterManagedCallback(messageId, callback);
    if (!m_PlayerEditorConnectionEvents->HasType(messageId)) {
        void* args[] = {&messageId};
        NativeCall(GetConnectionNativeApi(), "UnregisterInternal", args);
    }
}

void PlayerConnection::RegisterConnection(sr::Object* callback)
{
    // Tools already connected are told at once, in the order they connected.
    for (int32_t n = 0; n < Events::ObjectList::Count(m_connectedPlayers); ++n) {
        void* args[] = {sr::Unbox(Events::ObjectList::At(m_connectedPlayers, n))};
        sr::DelegateInvoke(static_cast<sr::DelegateObject*>(callback), args);
    }
    m_PlayerEditorConnectionEvents->connectionEvent->AddListener(callback);
}

void PlayerConnection::RegisterDisconnection(sr::Object* callback)
{
    m_PlayerEditorConnectionEvents->disconnectionEvent->AddListener(callback);
}

void PlayerConnection::Send(System::Guid messageId, sr::Array* data)
{
    if (messageId.IsEmpty())
        sr::Throw("System", "ArgumentException", kEmptyGuidMessage);
    int32_t player = 0;
    void* args[] = {&messageId, data, &player};
    NativeCall(GetConnectionNativeApi(), "SendMessage", args);
}

bool PlayerConnection::TrySend(System::Guid messageId, sr::Array* data)
{
    if (messageId.IsEmpty())
        sr::Throw("System", "ArgumentException", kEmptyGuidMessage);
    int32_t player = 0;
    void* args[] = {&messageId, data, &player};
    sr::Object* native = GetConnectionNativeApi();
    sr::Object* answer = sr::Invoke(Operation(native->klass, "TrySendMessage", 3), native, args, nullptr);
    return answer != nullptr && *static_cast<bool*>(sr::Unbox(answer));
}

namespace {
bool g_Received = false;
struct WaitFlag : sr::Object {
    bool received;
    void Set(sr::Object*) { received = true; }
};
} // namespace

bool PlayerConnection::WaitForMessage(System::Guid messageId, int32_t timeout)
{
    // The wait polls the connection without sleeping: a message can arrive
    // only while the poll runs, so a sleep between polls would only delay it.
    auto* flag = static_cast<WaitFlag*>(sr::NewObject(sr::ClassOf<WaitFlag>::Get()));
    sr::Method* set = nullptr;
    for (sr::Method* m : flag->klass->methods)
        if (m->name == "Set")
            set = m;
    sr::DelegateObject* action = sr::DelegateCreate(sr::ClassOf<System::Action1>::Get(), flag, set);
    uint32_t keep = sr::GCHandleNew(action, false);
    Register(messageId, action);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= timeout || flag->received)
            break;
        NativeCall(GetConnectionNativeApi(), "Poll", nullptr);
    }
    Unregister(messageId, action);
    sr::GCHandleFree(keep);
    (void)g_Received;
    return flag->received;
}

void PlayerConnection::DisconnectAll() { NativeCall(GetConnectionNativeApi(), "DisconnectAll", nullptr); }

void PlayerConnection::MessageCallbackInternal(intptr_t data, uint64_t size, int32_t playerId, String* messageId)
{
    sr::Array* bytes = nullptr;
    if (size != 0) {
        if (size > uint64_t(INT64_MAX))
            sr::Throw("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
        bytes = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U1), uintptr_t(size));
        std::memcpy(sr::ArrayElements(bytes), reinterpret_cast<const void*>(data), size_t(size));
    }
    System::Guid id{};
    System::Guid::Parse(sr::StringToUtf8(messageId), id);
    get_instance()->m_PlayerEditorConnectionEvents->InvokeMessageIdSubscribers(id, bytes, playerId);
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* instance = get_instance();
    Events::ObjectList::Add(instance->m_connectedPlayers, sr::Box(IntClass(), &playerId));
    instance->m_PlayerEditorConnectionEvents->connectionEvent->Invoke(sr::Box(IntClass(), &playerId));
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    PlayerConnection* instance = get_instance();
    for (int32_t n = 0; n < Events::ObjectList::Count(instance->m_connectedPlayers); ++n)
        if (*static_cast<int32_t*>(sr::Unbox(Events::ObjectList::At(instance->m_connectedPlayers, n))) == playerId) {
            Events::ObjectList::RemoveAt(instance->m_connectedPlayers, n);
            break;
        }
    instance->m_PlayerEditorConnectionEvents->disconnectionEvent->Invoke(sr::Box(IntClass(), &playerId));
}

} // namespace Networking::PlayerConnection
} // namespace QueltEngine

using scriptruntime::TypeRef;
namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
constexpr uint16_t kAbstract = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual | scriptruntime::kMethodAttrAbstract;
TypeRef Prim(scriptruntime::ElementType kind) { return TypeRef::Primitive(kind); }
TypeRef GuidRef() { return scriptruntime::TypeOf<System::Guid>(); }
TypeRef BytesRef() { return TypeRef::ArrayOf(Prim(scriptruntime::ElementType::U1)); }
} // namespace

QUELT_SCRIPT_CLASS(System::Guid, "mscorlib.dll", "System", "Guid") {}
QUELT_SCRIPT_CLASS(System::IO::Stream, "mscorlib.dll", "System.IO", "Stream")
{
    decl.Abstract()
        .RawMethod("get_CanRead", {}, Prim(scriptruntime::ElementType::Boolean), nullptr, kAbstract)
        .RawMethod("get_CanSeek", {}, Prim(scriptruntime::ElementType::Boolean), nullptr, kAbstract)
        .RawMethod("get_Length", {}, Prim(scriptruntime::ElementType::I8), nullptr, kAbstract)
        .RawMethod("Read", {BytesRef(), Prim(scriptruntime::ElementType::I4), Prim(scriptruntime::ElementType::I4)},
                   Prim(scriptruntime::ElementType::I4), nullptr, kAbstract)
        .RawMethod("Seek", {Prim(scriptruntime::ElementType::I8), Prim(scriptruntime::ElementType::I4)}, Prim(scriptruntime::ElementType::I8),
                   nullptr, kAbstract);
}
QUELT_SCRIPT_CLASS(QueltEngine::ExecuteInEditMode, kCore, "QueltEngine", "ExecuteInEditMode") { decl.Parent<System::Attribute>().Sealed(); }
QUELT_SCRIPT_CLASS(QueltEngine::ExecuteAlways, kCore, "QueltEngine", "ExecuteAlways") { decl.Parent<System::Attribute>().Sealed(); }
QUELT_SCRIPT_CLASS(QueltEngine::AttributeHelperEngine, kCore, "QueltEngine", "AttributeHelperEngine")
{
    using A = QueltEngine::AttributeHelperEngine;
    decl.Sealed()
        .Method<&A::GetParentTypeDisallowingMultipleInclusion>("GetParentTypeDisallowingMultipleInclusion", {"type"})
        .Method<&A::GetRequiredComponents>("GetRequiredComponents", {"klass"})
        .Method<&A::CheckIsEditorScript>("CheckIsEditorScript", {"klass"})
        .Method<&A::GetDefaultExecutionOrderFor>("GetDefaultExecutionOrderFor", {"klass"})
        .Method<&A::GetExecuteMode>("GetExecuteMode", {"klass"});
}
QUELT_SCRIPT_CLASS(QueltEngine::ManagedStreamHelpers, kCore, "QueltEngine", "ManagedStreamHelpers")
{
    using M = QueltEngine::ManagedStreamHelpers;
    decl.Method<&M::CheckStreamArgument>("CheckStreamArgument", {"stream"})
        .Method<&M::ManagedStreamRead>("ManagedStreamRead", {"buffer", "offset", "count", "stream", "returnValueAddress"})
        .Method<&M::ManagedStreamSeek>("ManagedStreamSeek", {"offset", "origin", "stream", "returnValueAddress"})
        .Method<&M::ManagedStreamLength>("ManagedStreamLength", {"stream", "returnValueAddress"});
}
QUELT_SCRIPT_CLASS(QueltEngine::PlayerPrefsWriteException, kCore, "QueltEngine", "PlayerPrefsWriteException")
{
    decl.Parent<System::Exception>();
}
QUELT_SCRIPT_CLASS(QueltEngine::PlayerPrefs, kCore, "QueltEngine", "PlayerPrefs")
{
    using P = QueltEngine::PlayerPrefs;
    decl.Method<&P::SetInt>("SetInt", {"key", "value"})
        .Method<&P::SetFloat>("SetFloat", {"key", "value"})
        .Method<&P::SetString>("SetString", {"key", "value"})
        .Method<&P::GetInt>("GetInt", {"key", "defaultValue"})
        .Method<&P::GetIntOrZero>("GetInt", {"key"})
        .Method<&P::GetFloat>("GetFloat", {"key", "defaultValue"})
        .Method<&P::GetFloatOrZero>("GetFloat", {"key"})
        .Method<&P::GetString>("GetString", {"key", "defaultValue"})
        .Method<&P::GetStringOrEmpty>("GetString", {"key"})
        .Method<&P::HasKey>("HasKey", {"key"})
        .Method<&P::DeleteKey>("DeleteKey", {"key"})
        .Method<&P::DeleteAll>("DeleteAll")
        .Method<&P::Save>("Save");
}
QUELT_SCRIPT_CLASS(QueltEngine::Caching, kCore, "QueltEngine", "Caching")
{
    decl.Sealed().Method<&QueltEngine::Caching::ClearCache>("ClearCache");
}
QUELT_SCRIPT_CLASS(QueltEngine::DestroyedObjectException, kCore, "QueltEngine", "DestroyedObjectException")
{
    decl.Parent<System::Exception>().Field<&QueltEngine::DestroyedObjectException::_HResult>("_HResult", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Profiling::Memory::Experimental::SnapshotMetaInfo, kCore, "QueltEngine.Profiling.Memory.Experimental",
                   "SnapshotMetaInfo")
{
    using S = QueltEngine::Profiling::Memory::Experimental::SnapshotMetaInfo;
    decl.Field<&S::content>("content").Field<&S::platform>("platform").Field<&S::screenshot>("screenshot");
}
QUELT_SCRIPT_CLASS(QueltEngine::Profiling::Memory::Experimental::MemoryProfiler, kCore, "QueltEngine.Profiling.Memory.Experimental",
                   "MemoryProfiler")
{
    using M = QueltEngine::Profiling::Memory::Experimental::MemoryProfiler;
    decl.Sealed()
        .StaticField("snapshotFinished", &M::snapshotFinished, scriptruntime::kFieldAttrPrivate)
        .StaticField("createMetaData", &M::createMetaData, scriptruntime::kFieldAttrPrivate)
        .Method<&M::PrepareMetadata>("PrepareMetadata")
        .Method<&M::FinalizeSnapshot>("FinalizeSnapshot", {"path", "result"})
        .Method<&M::WriteIntToByteArray>("WriteIntToByteArray", {"array", "offset", "value"})
        .Method<&M::WriteStringToByteArray>("WriteStringToByteArray", {"array", "offset", "value"});
}
QUELT_SCRIPT_CLASS(QueltEngine::IPlayerConnectionNative, kCore, "QueltEngine", "IPlayerConnectionNative")
{
    decl.Interface()
        .RawMethod("Initialize", {}, Prim(scriptruntime::ElementType::Void), nullptr, kAbstract)
        .RawMethod("DisconnectAll", {}, Prim(scriptruntime::ElementType::Void), nullptr, kAbstract)
        .RawMethod("SendMessage", {GuidRef(), BytesRef(), Prim(scriptruntime::ElementType::I4)}, Prim(scriptruntime::ElementType::Void), nullptr,
                   kAbstract)
        .RawMethod("TrySendMessage", {GuidRef(), BytesRef(), Prim(scriptruntime::ElementType::I4)}, Prim(scriptruntime::ElementType::Boolean),
                   nullptr, kAbstract)
        .RawMethod("Poll", {}, Prim(scriptruntime::ElementType::Void), nullptr, kAbstract)
        .RawMethod("RegisterInternal", {GuidRef()}, Prim(scriptruntime::ElementType::Void), nullptr, kAbstract)
        .RawMethod("UnregisterInternal", {GuidRef()}, Prim(scriptruntime::ElementType::Void), nullptr, kAbstract)
        .RawMethod("IsConnected", {}, Prim(scriptruntime::ElementType::Boolean), nullptr, kAbstract);
}
QUELT_SCRIPT_CLASS(QueltEngine::PlayerConnectionInternal, kCore, "QueltEngine", "PlayerConnectionInternal")
{
    using P = QueltEngine::PlayerConnectionInternal;
    decl.Implements("QueltEngine", "IPlayerConnectionNative")
        .Method<&P::Initialize>("Initialize")
        .Method<&P::DisconnectAll>("DisconnectAll")
        .Method<&P::SendMessage>("SendMessage", {"messageId", "data", "playerId"})
        .Method<&P::TrySendMessage>("TrySendMessage", {"messageId", "data", "playerId"})
        .Method<&P::Poll>("Poll")
        .Method<&P::RegisterInternal>("RegisterInternal", {"messageId"})
        .Method<&P::UnregisterInternal>("UnregisterInternal", {"messageId"})
        .Method<&P::IsConnected>("IsConnected");
}
using namespace QueltEngine::Networking::PlayerConnection;
QUELT_SCRIPT_CLASS(QueltEngine::Networking::PlayerConnection::ConnectionMessageArgs, kCore, "QueltEngine.Networking.PlayerConnection",
                   "ConnectionMessageArgs")
{
    decl.Field<&ConnectionMessageArgs::playerId>("playerId").Field<&ConnectionMessageArgs::data>("data");
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::PlayerConnection::MessageSubscription, kCore, "QueltEngine.Networking.PlayerConnection",
                   "MessageSubscription")
{
    decl.Field<&MessageSubscription::m_messageTypeId>("m_messageTypeId", scriptruntime::kFieldAttrPrivate)
        .Field<&MessageSubscription::subscriberCount>("subscriberCount")
        .Field<&MessageSubscription::messageCallback>("messageCallback");
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::PlayerConnection::PlayerConnectionEvents, kCore, "QueltEngine.Networking.PlayerConnection",
                   "PlayerConnectionEvents")
{
    decl.Field<&PlayerConnectionEvents::messageTypeSubscribers>("messageTypeSubscribers")
        .Field<&PlayerConnectionEvents::connectionEvent>("connectionEvent")
        .Field<&PlayerConnectionEvents::disconnectionEvent>("disconnectionEvent");
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::PlayerConnection::PlayerConnection, kCore, "QueltEngine.Networking.PlayerConnection",
                   "PlayerConnection")
{
    using P = QueltEngine::Networking::PlayerConnection::PlayerConnection;
    decl.Parent<QueltEngine::ScriptableObject>()
        .Field<&P::m_PlayerEditorConnectionEvents>("m_PlayerEditorConnectionEvents")
        .Field<&P::m_connectedPlayers>("m_connectedPlayers")
        .Field<&P::m_IsInitilized>("m_IsInitilized", scriptruntime::kFieldAttrPrivate)
        .StaticField("connectionNative", &P::connectionNative)
        .StaticField("s_Instance", &P::s_Instance, scriptruntime::kFieldAttrPrivate)
        .Method<&P::get_instance>("get_instance")
        .ReadOnlyProperty<&P::get_isConnected>("isConnected")
        .Method<&P::GetConnectionNativeApi>("GetConnectionNativeApi")
        .Method<&P::OnEnable>("OnEnable")
        .Method<&P::Register>("Register", {"messageId", "callback"})
        .Method<&P::Unregister>("Unregister", {"messageId", "callback"})
        .Method<&P::RegisterConnection>("RegisterConnection", {"callback"})
        .Method<&P::RegisterDisconnection>("RegisterDisconnection", {"callback"})
        .Method<&P::Send>("Send", {"messageId", "data"})
        .Method<&P::TrySend>("TrySend", {"messageId", "data"})
        .Method<&P::WaitForMessage>("WaitForMessage", {"messageId", "timeout"})
        .Method<&P::DisconnectAll>("DisconnectAll")
        .Method<&P::MessageCallbackInternal>("MessageCallbackInternal", {"data", "size", "playerId", "messageId"})
        .Method<&P::ConnectedCallbackInternal>("ConnectedCallbackInternal", {"playerId"})
        .Method<&P::DisconnectedCallback>("DisconnectedCallback", {"playerId"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::PlayerConnection::WaitFlag, kCore, "QueltEngine.Networking.PlayerConnection", "WaitFlag")
{
    decl.Field<&WaitFlag::received>("received").Method<&WaitFlag::Set>("Set");
}
