#include <nlohmann/json.hpp>

#include <cstring>

#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Login/LoginExchange.h"
#include "Game/Script/LuaManager.h"

namespace game::net {

namespace sr = scriptruntime;

namespace {

doClientRankingCmd::TextSink& Sink()
{
    static doClientRankingCmd::TextSink sink = [](const std::string& function, const std::string& text) {
        LuaManager* lua = LuaManager::Instance();
        if (lua->Env() != nullptr)
            lua->SafeCallFunction(function, platform::LuaValue(text));
    };
    return sink;
}

nlohmann::json NumberAt(const void* p, sr::ElementType kind)
{
    switch (kind) {
    case sr::ElementType::Boolean: return *static_cast<const bool*>(p);
    case sr::ElementType::I1: return *static_cast<const int8_t*>(p);
    case sr::ElementType::U1: return *static_cast<const uint8_t*>(p);
    case sr::ElementType::I2: return *static_cast<const int16_t*>(p);
    case sr::ElementType::U2: return *static_cast<const uint16_t*>(p);
    case sr::ElementType::I4: return *static_cast<const int32_t*>(p);
    case sr::ElementType::U4: return *static_cast<const uint32_t*>(p);
    case sr::ElementType::I8: { int64_t v; std::memcpy(&v, p, 8); return v; }
    case sr::ElementType::U8: { uint64_t v; std::memcpy(&v, p, 8); return v; }
    case sr::ElementType::R4: return *static_cast<const float*>(p);
    default: return nullptr;
    }
}

size_t Width(sr::ElementType kind)
{
    switch (kind) {
    case sr::ElementType::I2: case sr::ElementType::U2: return 2;
    case sr::ElementType::I4: case sr::ElementType::U4: case sr::ElementType::R4: return 4;
    case sr::ElementType::I8: case sr::ElementType::U8: return 8;
    default: return 1;
    }
}

nlohmann::json ToJson(sr::Object* obj)
{
    nlohmann::json out = nlohmann::json::object();
    if (obj == nullptr)
        return nullptr;
    const MessageClassInfo* info = FindMessageClass(obj->klass);
    if (info == nullptr)
        return nullptr;
    for (size_t i = 0; i < info->fieldCount; ++i) {
        const WireFieldInfo& f = info->fields[i];
        const sr::Field* field = sr::ClassGetFieldFromName(obj->klass, f.name);
        const char* slot = reinterpret_cast<const char*>(obj) + field->offset;
        nlohmann::json& value = out[f.name];
        switch (f.kind) {
        case WireFieldKind::Number: value = NumberAt(slot, f.element); break;
        case WireFieldKind::Text: {
            auto* s = *reinterpret_cast<sr::String* const*>(slot);
            value = s ? sr::StringToUtf8(s) : std::string();
            break;
        }
        case WireFieldKind::Record: value = ToJson(*reinterpret_cast<sr::Object* const*>(slot)); break;
        case WireFieldKind::Array:
        case WireFieldKind::List:
        case WireFieldKind::Records:
        case WireFieldKind::RecordList: {
            value = nlohmann::json::array();
            auto* a = *reinterpret_cast<sr::Array* const*>(slot);
            const bool records = f.kind == WireFieldKind::Records || f.kind == WireFieldKind::RecordList;
            const char* items = a ? static_cast<const char*>(sr::ArrayElements(a)) : nullptr;
            for (int32_t k = 0; k < ArrayLength(a); ++k)
                value.push_back(records ? ToJson(reinterpret_cast<sr::Object* const*>(items)[k])
                                        : NumberAt(items + size_t(k) * Width(f.element), f.element));
            break;
        }
        }
    }
    return out;
}

} // namespace

std::string MessageToJson(sr::Object* message)
{
    // Texts that are not valid UTF-8 never stop the dump.
    return ToJson(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void doClientRankingCmd::SetTextSink(TextSink sink) { Sink() = std::move(sink); }

void doClientRankingCmd::Handle(const Bytes& payload)
{
    if (payload.size() < 2 || uint16_t(payload[0] | payload[1] << 8) != 0x1620)
        return;
    auto* msg = MessageFactory::Parse<RankingMsg_16>(payload.data(), payload.size());
    if (msg->field1 != 0)
        return;
    if (Sink())
        Sink()(kTextCommandFunction, m_Prefix + MessageToJson(msg));
}

namespace {
const bool g_RankingRegistered = (HandlerRegistry::RegisterClass(
                                      "doClientRankingCmd", [] { return std::make_unique<doClientRankingCmd>(); }),
                                  true);
} // namespace

} // namespace game::net
