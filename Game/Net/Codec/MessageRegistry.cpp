#include "Game/Net/Codec/MessageRegistry.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace game::net {

namespace sr = scriptruntime;

void MarkMessageField(sr::ClassDecl& decl, int32_t length)
{
    decl.FieldAttribute(sr::TypeRef{sr::ElementType::Class, [] { return sr::ClassOf<MessageField>::Get(); }},
                        [length](sr::Object* marker) { static_cast<MessageField*>(marker)->length = length; });
}

const MessageClassInfo* FindMessageClass(const sr::Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Class slots are filled when the runtime builds its classes; the map is
    // built on first use after that.
    static const std::unordered_map<const sr::Class*, const MessageClassInfo*> byClass = [] {
        std::unordered_map<const sr::Class*, const MessageClassInfo*> map;
        for (const MessageClassInfo& info : AllMessageClasses())
            map.emplace(info.klass(), &info);
        return map;
    }();
    auto it = byClass.find(klass);
    return it == byClass.end() ? nullptr : it->second;
}

const MessageClassInfo* FindMessageClass(std::string_view name)
{
    static const std::unordered_map<std::string_view, const MessageClassInfo*> byName = [] {
        std::unordered_map<std::string_view, const MessageClassInfo*> map;
        for (const MessageClassInfo& info : AllMessageClasses())
            map.emplace(info.name, &info);
        return map;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void RaiseNullReference(const char* what)
{
    RaiseCodecError("NullReferenceException", what);
}

sr::Array* ToByteArray(const std::vector<uint8_t>& bytes)
{
    sr::Array* a = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U1), bytes.size());
    if (!bytes.empty())
        std::memcpy(sr::ArrayElements(a), bytes.data(), bytes.size());
    return a;
}

} // namespace game::net

QUELT_SCRIPT_CLASS(game::net::INetMessage, game::net::kMessageAssembly, game::net::kMessageNamespace, "INetMessage")
{
    decl.Interface();
}
QUELT_SCRIPT_CLASS(game::net::MessageField, game::net::kMessageAssembly, game::net::kMessageNamespace, "MessageField")
{
    decl.Parent("System", "Attribute").Field<&game::net::MessageField::length>("length");
}
