#pragma once
// Every received payload is one game message: a 16-bit little-endian id and
// its fields. The id's low byte (the payload's first byte) is the category;
// the dispatcher hands the message to that category's handler, or to the
// text fallback when the category has none. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Core/Singleton.h"

namespace game::net {

using Bytes = std::vector<uint8_t>;

// Base of the category handlers; the payload is the whole message, id included.
class CategoryHandler {
public:
    CategoryHandler() = default;
    virtual ~CategoryHandler() = default;
    virtual void Handle(const Bytes& payload) = 0;
};

// A category byte and the class name of its handler.
struct MessageCategoryRow {
    uint8_t category;
    const char* handlerClass;
};

// The categories with a handler, in declaration order.
class MessageCategory {
public:
    static const std::vector<MessageCategoryRow>& Rows();
};

// The 256 handler slots, filled once (on the first dispatch) from the
// category table with one instance of each named class.
class HandlerRegistry : public LazySingleton<HandlerRegistry> {
public:
    using Factory = std::function<std::unique_ptr<CategoryHandler>()>;
    // Makes a handler class known by its name; handler classes register
    // before the first dispatch. A later registration of a name replaces it.
    static void RegisterClass(const std::string& name, Factory factory);

    CategoryHandler* GetHandler(uint8_t category) const { return m_Slots[category].get(); }
    void Init();

private:
    friend class LazySingleton<HandlerRegistry>;
    HandlerRegistry() { Init(); }
    std::unique_ptr<CategoryHandler> m_Slots[256];
};

// Hands messages of categories without a handler to the scripts as text.
// The scripts' side installs the handler that looks a message definition up
// by id; until it does, no definition exists and Handle returns false.
class MessageTextFallback : public LazySingleton<MessageTextFallback> {
public:
    using DefinitionHandler = std::function<bool(const Bytes& payload)>;
    void SetDefinitionHandler(DefinitionHandler handler) { m_Handler = std::move(handler); }
    bool Handle(const Bytes& payload) { return m_Handler ? m_Handler(payload) : false; }

private:
    friend class LazySingleton<MessageTextFallback>;
    MessageTextFallback() = default;
    DefinitionHandler m_Handler;
};

class MessageDispatcher : public Singleton<MessageDispatcher> {
public:
    // Routes one message; a payload shorter than 2 bytes carries no id and
    // goes nowhere.
    void Dispatch(const Bytes& payload);

private:
    friend class Singleton<MessageDispatcher>;
    MessageDispatcher() = default;
};

} // namespace game::net
