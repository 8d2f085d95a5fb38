#pragma once
// Small script-side services of the core module: the component-attribute
// questions the engine asks about script classes, reading script streams for
// native files, the destroyed-object exception, the memory-snapshot metadata,
// and the player connection to a development tool.
#include "ScriptAPI/Core/QueltEngineEvents.h"

namespace System {
struct Guid {
    int32_t a;
    int16_t b, c;
    uint8_t d, e, f, g, h, i, j, k;
    bool IsEmpty() const;
    // "D" form: 8-4-4-4-12 lowercase hexadecimal digits.
    std::string ToText() const;
    // "D" or "N" form; false for anything else.
    static bool Parse(const std::string& text, Guid& out);
};
namespace IO {
// The class library's stream: implementations provide these operations.
struct Stream : scriptruntime::Object {};
} // namespace IO
} // namespace System

namespace QueltEngine {

struct ExecuteInEditMode : System::Attribute {};
struct ExecuteAlways : System::Attribute {};

struct AttributeHelperEngine : scriptruntime::Object {
    static scriptruntime::Object* GetParentTypeDisallowingMultipleInclusion(scriptruntime::Object* type);
    static scriptruntime::Array* GetRequiredComponents(scriptruntime::Object* klass);
    static int32_t CheckIsEditorScript(scriptruntime::Object* klass);
    static int32_t GetDefaultExecutionOrderFor(scriptruntime::Object* klass);
    static int32_t GetExecuteMode(scriptruntime::Object* klass);
    static scriptruntime::Object* FindAttributeOfType(scriptruntime::Object* klass, scriptruntime::Class* attributeClass);
};

struct ManagedStreamHelpers : scriptruntime::Object {
    static void CheckStreamArgument(scriptruntime::Object* stream);
    static void ManagedStreamRead(scriptruntime::Array* buffer, int32_t offset, int32_t count, scriptruntime::Object* stream, intptr_t returnValueAddress);
    static void ManagedStreamSeek(int64_t offset, int32_t origin, scriptruntime::Object* stream, intptr_t returnValueAddress);
    static void ManagedStreamLength(scriptruntime::Object* stream, intptr_t returnValueAddress);
};

// Raised when the preference store refuses a write (never on this platform).
struct PlayerPrefsWriteException : System::Exception {
    static PlayerPrefsWriteException* New(String* message);
};

// Persistent preferences over the host's store.
struct PlayerPrefs : scriptruntime::Object {
    static void SetInt(String* key, int32_t value);
    static void SetFloat(String* key, float value);
    static void SetString(String* key, String* value);
    static int32_t GetInt(String* key, int32_t defaultValue);
    static int32_t GetIntOrZero(String* key) { return GetInt(key, 0); }
    static float GetFloat(String* key, float defaultValue);
    static float GetFloatOrZero(String* key) { return GetFloat(key, 0.0f); }
    static String* GetString(String* key, String* defaultValue);
    static String* GetStringOrEmpty(String* key);
    static bool HasKey(String* key);
    static void DeleteKey(String* key);
    static void DeleteAll();
    static void Save();
};

struct Caching : scriptruntime::Object {
    static bool ClearCache();
};

struct DestroyedObjectException : System::Exception {
    int32_t _HResult;
    static DestroyedObjectException* New(String* message);
};

namespace Profiling::Memory::Experimental {
struct SnapshotMetaInfo : scriptruntime::Object {
    String* content;
    String* platform;
    QueltEngine::Object* screenshot;
};
struct MemoryProfiler : scriptruntime::Object {
    static scriptruntime::DelegateObject* snapshotFinished;       // (path, success)
    static scriptruntime::DelegateObject* createMetaData;         // (SnapshotMetaInfo)
    static scriptruntime::Array* PrepareMetadata();
    static void FinalizeSnapshot(String* path, bool result);
    static int32_t WriteIntToByteArray(scriptruntime::Array* array, int32_t offset, int32_t value);
    static int32_t WriteStringToByteArray(scriptruntime::Array* array, int32_t offset, String* value);
};
} // namespace Profiling::Memory::Experimental

// The native connection object's interface (eight operations).
struct IPlayerConnectionNative : scriptruntime::Object {};

struct PlayerConnectionInternal : scriptruntime::Object {
    static PlayerConnectionInternal* New();
    void Initialize();
    void DisconnectAll();
    void SendMessage(System::Guid messageId, scriptruntime::Array* data, int32_t playerId);
    bool TrySendMessage(System::Guid messageId, scriptruntime::Array* data, int32_t playerId);
    void Poll();
    void RegisterInternal(System::Guid messageId);
    void UnregisterInternal(System::Guid messageId);
    bool IsConnected();
};

namespace Networking::PlayerConnection {

struct ConnectionMessageArgs : scriptruntime::Object {
    int32_t playerId;
    scriptruntime::Array* data;
};

struct MessageSubscription : scriptruntime::Object {
    String* m_messageTypeId;
    int32_t subscriberCount;
    Events::QueltEvent1* messageCallback;
    System::Guid MessageTypeId();
};

struct PlayerConnectionEvents : scriptruntime::Object {
    System::List* messageTypeSubscribers;
    Events::QueltEvent1* connectionEvent;
    Events::QueltEvent1* disconnectionEvent;
    static PlayerConnectionEvents* New();
    MessageSubscription* Find(System::Guid messageId);
    bool HasType(System::Guid messageId) { return Find(messageId) != nullptr; }
    Events::QueltEvent1* AddAndCreate(System::Guid messageId);
    void UnregisterManagedCallback(System::Guid messageId, scriptruntime::Object* callback);
    void InvokeMessageIdSubscribers(System::Guid messageId, scriptruntime::Array* data, int32_t playerId);
};

struct PlayerConnection : ScriptableObject {
    PlayerConnectionEvents* m_PlayerEditorConnectionEvents;
    System::List* m_connectedPlayers; // boxed ints
    bool m_IsInitilized;

    static scriptruntime::Object* connectionNative;
    static PlayerConnection* s_Instance;

    static PlayerConnection* get_instance();
    bool get_isConnected();
    static scriptruntime::Object* GetConnectionNativeApi();
    void OnEnable();
    void Register(System::Guid messageId, scriptruntime::Object* callback);
    void Unregister(System::Guid messageId, scriptruntime::Object* callback);
    void RegisterConnection(scriptruntime::Object* callback);
    void RegisterDisconnection(scriptruntime::Object* callback);
    void Send(System::Guid messageId, scriptruntime::Array* data);
    bool TrySend(System::Guid messageId, scriptruntime::Array* data);
    bool WaitForMessage(System::Guid messageId, int32_t timeout);
    void DisconnectAll();
    static void MessageCallbackInternal(intptr_t data, uint64_t size, int32_t playerId, String* messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
    // The native object's operations, in the interface's order.
    static void NativeCall(scriptruntime::Object* native, const char* operation, void** args);
};

} // namespace Networking::PlayerConnection

} // namespace QueltEngine
