#pragma once
// Per-class message handler tables, merged down the class tree, plus the bit
// table of which class handles which message.
#include <boost/dynamic_bitset.hpp>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef void (*MessagePtr)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessagePtr)(void* receiver, int messageID, MessageData& data);

class MessageHandler
{
public:
    void Initialize(const Type* baseType);
    void RegisterMessageCallback(const Type* type, const MessageIdentifier& message, MessagePtr handler,
                                 const Type* declaredParameterType);
    void RegisterAllMessagesHandler(const Type* type, MessagePtr scriptHandler, CanHandleMessagePtr scriptCheck);
    void ResolveCallbacks();
    void Cleanup();

    bool HasMessageCallback(Object* object, uint32_t classIndex, const MessageIdentifier& message) const;
    void HandleMessage(uint32_t classIndex, void* receiver, int messageID, MessageData& data) const
    {
        const ClassRow& row = m_Rows[classIndex];
        MessagePtr f = (static_cast<size_t>(messageID) < row.handlers.size() && row.handlers[messageID])
                           ? row.handlers[messageID]
                           : row.scriptHandler;
        f(receiver, messageID, data);
    }
    // Bit (class index + message id x class count): the class handles the message.
    bool HasMessageCallback(uint32_t classIndex, int messageID) const
    {
        const size_t bit = classIndex + static_cast<size_t>(messageID) * static_cast<size_t>(m_ClassCount);
        return classIndex < static_cast<uint32_t>(m_ClassCount) && bit < m_Supported.size() && m_Supported.test(bit);
    }

    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }

private:
    struct ClassRow
    {
        dynamic_array<MessagePtr> handlers{kMemPermanent};
        dynamic_array<const Type*> parameterTypes{kMemDynamicArray};
        MessagePtr scriptHandler = nullptr;
        CanHandleMessagePtr scriptCheck = nullptr;
    };
    void GrowRows(const Type* type);

    const Type* m_BaseType = nullptr;
    boost::dynamic_bitset<uint32_t> m_Supported;
    std::vector<ClassRow> m_Rows;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
};

MessageHandler& GetMessageHandler();
