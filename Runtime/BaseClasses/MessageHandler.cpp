#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/BaseClasses/BaseObjectLog.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
std::vector<MessageIdentifier*>* s_Sorted = nullptr;
int s_MaskedCount = 0;

bool SameText(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}
} // namespace

std::vector<MessageIdentifier*>& GetDeclaredMessageIdentifiers()
{
    static std::vector<MessageIdentifier*>* s_Declared = new std::vector<MessageIdentifier*>();
    return *s_Declared;
}

MessageIdentifier::MessageIdentifier(const char* name, int opts, const Type* paramType, const char* scriptParamClass)
    : messageName(name), scriptParameterClass(scriptParamClass), parameterType(paramType), options(opts), messageID(-1)
{
    GetDeclaredMessageIdentifiers().push_back(this);
}

MessageData MessageData::FromInt(int v)
{
    return MessageData(&g_TypeInt, static_cast<intptr_t>(v));
}

MessageData MessageData::FromBool(bool v)
{
    return MessageData(&g_TypeBool, v ? 1 : 0);
}

MessageData MessageData::FromFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return MessageData(&g_TypeFloat, static_cast<intptr_t>(bits));
}

const std::vector<MessageIdentifier*>& GetMessageIdentifiers()
{
    return s_Sorted ? *s_Sorted : GetDeclaredMessageIdentifiers();
}

const MessageIdentifier& GetMessageIdentifierByID(int id)
{
    return *GetMessageIdentifiers()[static_cast<size_t>(id)];
}

int GetMaskedMessageCount()
{
    return s_MaskedCount;
}

static RuntimeStatic<MessageHandler, false> s_MessageHandler(kMemPermanent);

MessageHandler& GetMessageHandler()
{
    return *s_MessageHandler;
}

void MessageHandler::Initialize(const Type* baseType)
{
    m_BaseType = baseType;

    std::vector<MessageIdentifier*> list = GetDeclaredMessageIdentifiers();
    std::map<std::string, MessageIdentifier*> first;
    for (MessageIdentifier* m : list)
    {
        auto it = first.find(m->messageName);
        if (it == first.end())
        {
            first.emplace(m->messageName, m);
            continue;
        }
        const MessageIdentifier* f = it->second;
        const std::string conflict = std::string("There are conflicting definitions of the message: ") + m->messageName +
                                     ". The parameter of one message has to be the same across all definitions of that message.";
        if (m->parameterType != f->parameterType)
            ErrorStringObjectID(conflict, 0);
        if (!SameText(m->scriptParameterClass, f->scriptParameterClass))
            ErrorStringObjectID(conflict, 0);
        if (m->options != f->options)
            ErrorStringObjectID(std::string("There are conflicting options of the message: ") + m->messageName, 0);
    }

    std::stable_sort(list.begin(), list.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        const bool am = a->HasOption(MessageIdentifier::kUseNotificationManager);
        const bool bm = b->HasOption(MessageIdentifier::kUseNotificationManager);
        if (am != bm)
            return am;
        return std::strcmp(a->messageName, b->messageName) < 0;
    });

    s_MaskedCount = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageID = static_cast<int32_t>(i);
        if (list[i]->HasOption(MessageIdentifier::kUseNotificationManager))
            ++s_MaskedCount;
    }
    if (s_Sorted == nullptr)
        s_Sorted = new std::vector<MessageIdentifier*>();
    *s_Sorted = std::move(list);
}

void MessageHandler::GrowRows(const Type* type)
{
    size_t needed = type->runtimeTypeIndex + 1;
    if (m_BaseType != nullptr)
        needed = std::max<size_t>(needed, m_BaseType->runtimeTypeIndex + m_BaseType->descendantCount);
    if (m_Rows.size() < needed)
        m_Rows.resize(needed);
}

void MessageHandler::RegisterMessageCallback(const Type* type, const MessageIdentifier& message, MessagePtr handler,
                                             const Type* declaredParameterType)
{
    if (type == nullptr || type->runtimeTypeIndex == kUndefinedRuntimeTypeIndex || message.messageID < 0)
        return;
    GrowRows(type);
    ClassRow& row = m_Rows[type->runtimeTypeIndex];
    const size_t id = static_cast<size_t>(message.messageID);
    if (id >= row.handlers.size())
    {
        row.handlers.resize(id + 1, nullptr);
        row.parameterTypes.resize(id + 1, nullptr);
    }
    row.handlers[id] = handler;
    row.parameterTypes[id] = declaredParameterType;
}

void MessageHandler::RegisterAllMessagesHandler(const Type* type, MessagePtr scriptHandler, CanHandleMessagePtr scriptCheck)
{
    if (type == nullptr || type->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
        return;
    GrowRows(type);
    ClassRow& row = m_Rows[type->runtimeTypeIndex];
    row.scriptHandler = scriptHandler;
    row.scriptCheck = scriptCheck;
}

void MessageHandler::ResolveCallbacks()
{
    const RuntimeTypeArray& types = GetRuntimeTypes();
    if (m_BaseType != nullptr && m_Rows.size() < m_BaseType->runtimeTypeIndex + m_BaseType->descendantCount)
        m_Rows.resize(m_BaseType->runtimeTypeIndex + m_BaseType->descendantCount);

    for (size_t i = 0; i < m_Rows.size() && i < types.count; ++i)
    {
        ClassRow& row = m_Rows[i];
        for (const Type* b = types.types[i]->base; b != nullptr; b = b->base)
        {
            if (b->runtimeTypeIndex >= m_Rows.size())
                continue;
            const ClassRow& baseRow = m_Rows[b->runtimeTypeIndex];
            if (row.handlers.size() < baseRow.handlers.size())
            {
                row.handlers.resize(baseRow.handlers.size(), nullptr);
                row.parameterTypes.resize(baseRow.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < baseRow.handlers.size(); ++m)
                if (row.handlers[m] == nullptr && baseRow.handlers[m] != nullptr)
                {
                    row.handlers[m] = baseRow.handlers[m];
                    row.parameterTypes[m] = baseRow.parameterTypes[m];
                }
            if (row.scriptHandler == nullptr && baseRow.scriptHandler != nullptr)
            {
                row.scriptHandler = baseRow.scriptHandler;
                row.scriptCheck = baseRow.scriptCheck;
            }
        }
    }

    const std::vector<MessageIdentifier*>& messages = GetMessageIdentifiers();
    m_ClassCount = static_cast<int>(m_Rows.size());
    m_MessageCount = static_cast<int>(messages.size());
    m_Supported.clear();
    m_Supported.resize(static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount), false);

    for (int c = 0; c < m_ClassCount; ++c)
    {
        const ClassRow& row = m_Rows[c];
        for (int mi = 0; mi < m_MessageCount; ++mi)
        {
            const MessageIdentifier* m = messages[mi];
            const size_t id = static_cast<size_t>(m->messageID);
            const bool native = id < row.handlers.size() && row.handlers[id] != nullptr;
            bool handles = native || (row.scriptHandler != nullptr && m->HasOption(MessageIdentifier::kSendToScripts));
            if (handles && native && row.parameterTypes[id] != nullptr && row.parameterTypes[id] != m->parameterType)
            {
                ErrorStringObjectID(
                    FormatObjectLog("The message: %s in the class with type index: %d uses a parameter type that is different "
                                    "from the message's parameter type: %s != %s.",
                                    m->messageName, c, row.parameterTypes[id]->className,
                                    m->parameterType ? m->parameterType->className : "null"),
                    0);
                handles = false;
            }
            if (handles)
                m_Supported.set(static_cast<size_t>(c) + id * static_cast<size_t>(m_ClassCount));
        }
    }
}

bool MessageHandler::HasMessageCallback(Object* object, uint32_t classIndex, const MessageIdentifier& message) const
{
    if (classIndex >= m_Rows.size())
        return false;
    const ClassRow& row = m_Rows[classIndex];
    const size_t id = static_cast<size_t>(message.messageID);
    if (id < row.handlers.size() && row.handlers[id] != nullptr)
        return true;
    if (row.scriptHandler != nullptr && message.HasOption(MessageIdentifier::kSendToScripts) && row.scriptCheck != nullptr)
    {
        MessageData empty;
        return row.scriptCheck(object, message.messageID, empty);
    }
    return false;
}

void MessageHandler::Cleanup()
{
    m_BaseType = nullptr;
    m_Supported.clear();
    m_Rows.clear();
    m_ClassCount = 0;
    m_MessageCount = 0;
}
