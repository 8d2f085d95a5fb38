#pragma once
// Engine messages: a static MessageIdentifier per message (name, parameter
// type, options); ids are given when the identifiers are sorted at start-up.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Type.h"

class Object;

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        kSendToScripts = 1 << 0,
        kDontSendToDisabled = 1 << 2,
        kUseNotificationManager = 1 << 3, // takes part in the game object's 32-bit supported-messages mask
        kSendToScriptsMasked = kSendToScripts | kUseNotificationManager,
    };

    MessageIdentifier(const char* name, int options = kNoOptions, const Type* parameterType = nullptr,
                      const char* scriptParameterClass = nullptr);

    const char* messageName;
    const char* scriptParameterClass;
    const Type* parameterType;
    int32_t options;
    int32_t messageID;

    bool HasOption(int o) const { return (options & o) != 0; }
    const char* GetName() const { return messageName; }
};

// Argument record passed to message handlers.
struct MessageData
{
    const Type* type = nullptr;
    intptr_t data = 0;
    intptr_t extra = 0;

    MessageData() = default;
    MessageData(const Type* t, intptr_t d, intptr_t e = 0) : type(t), data(d), extra(e) {}

    template<class T>
    T* GetObjectData() const { return reinterpret_cast<T*>(data); }
    int GetInt() const { return static_cast<int>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        float f;
        uint32_t bits = static_cast<uint32_t>(data);
        __builtin_memcpy(&f, &bits, sizeof f);
        return f;
    }
    static MessageData FromInt(int v);
    static MessageData FromBool(bool v);
    static MessageData FromFloat(float v);
    static MessageData FromObject(const Type* type, Object* o) { return MessageData(type, reinterpret_cast<intptr_t>(o)); }
};

// The sorted identifier list (valid once MessageHandler::Initialize has run).
const std::vector<MessageIdentifier*>& GetMessageIdentifiers();
const MessageIdentifier& GetMessageIdentifierByID(int id);
int GetMaskedMessageCount();

// Identifiers declared so far, in declaration order (the start-up collection list).
std::vector<MessageIdentifier*>& GetDeclaredMessageIdentifiers();
