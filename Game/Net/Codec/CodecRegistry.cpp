#include "Game/Net/Codec/CodecRegistry.h"

#include <cstring>
#include <string>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/MessageFactory.h"

namespace game::net {

namespace sr = scriptruntime;

namespace {

// The record classes whose arrays the member-driven path makes and reads.
constexpr const char* kRecordRows[] = {
    "WireRecordB", "QuestRecordA", "LoginRecordB", "WireRecordA", "WireRecordC", "WireRecordE", "WireRecordD",
    "TradeRecordB", "TradeRecordA", "GuildRecordF", "GuildRecordE", "GuildRecordG", "GuildRecordH",
    "GuildRecordI", "GuildRecordJ", "WireRecordK", "GuildRecordK", "GuildRecordB", "GuildRecordC",
    "GuildRecordL", "GuildPackageRecordA", "EmailRecordA", "EmailRecordB", "WireRecordF", "ConsignmentRecordA",
    "ConsignmentRecordB", "RankingRecordA", "TeamRecordA", "TeamRecordB", "MinGuildRecordB", "MinGuildRecordD",
    "MinGuildRecordC", "GameRecordH", "AuctionCenterRecordA", "AuctionCenterRecordB", "AuctionCenterRecordC",
    "RelationRecordB", "RelationRecordC", "GameRecordC", "GameRecordB", "RelationRecordD"};

// A new array of `count` elements; negative counts fail before anything is made.
sr::Array* NewElements(sr::Class* element, int32_t count)
{
    if (count < 0)
        RaiseCodecError("OverflowException", "negative array count " + std::to_string(count));
    if (count > 999)
        GameLog::Info("CreateArray " + element->name + " x " + std::to_string(count));
    return sr::NewArray(element, uintptr_t(count));
}

// The bytes left must hold `count` elements of at least `minSize` bytes each.
void CheckFits(const uint8_t* data, size_t size, int32_t position, int32_t count, size_t minSize)
{
    if (data == nullptr)
        RaiseNullReference("no bytes to read an array from");
    size_t left = position < 0 || size_t(position) > size ? 0 : size - size_t(position);
    if (count > 0 && size_t(count) > left / minSize)
        RaiseCodecError("ArgumentException", "array count " + std::to_string(count) + " exceeds the " +
                                                 std::to_string(left) + " bytes that remain");
}

} // namespace

CodecRegistry& CodecRegistry::Instance()
{
    static CodecRegistry registry;
    return registry;
}

void CodecRegistry::Add(sr::Class* element, Codec codec)
{
    if (element == nullptr)
        RaiseCodecError("ArgumentException", "array codec row without an element class");
    if (!m_Rows.emplace(element, codec).second)
        RaiseCodecError("ArgumentException", "An item with the same key has already been added. Key: " + element->name);
    m_Order.push_back(element);
}

void CodecRegistry::Init()
{
    Add(sr::PrimitiveClass(sr::ElementType::U1), &NumberCodec<uint8_t>);
    Add(sr::PrimitiveClass(sr::ElementType::Boolean), &NumberCodec<bool>);
    Add(sr::PrimitiveClass(sr::ElementType::I2), &NumberCodec<int16_t>);
    Add(sr::PrimitiveClass(sr::ElementType::U2), &NumberCodec<uint16_t>);
    Add(sr::PrimitiveClass(sr::ElementType::I4), &NumberCodec<int32_t>);
    Add(sr::PrimitiveClass(sr::ElementType::U4), &NumberCodec<uint32_t>);
    Add(sr::PrimitiveClass(sr::ElementType::I8), &NumberCodec<int64_t>);
    Add(sr::PrimitiveClass(sr::ElementType::U8), &NumberCodec<uint64_t>);
    Add(sr::PrimitiveClass(sr::ElementType::R4), &NumberCodec<float>);
    for (const char* name : kRecordRows) {
        const MessageClassInfo* info = FindMessageClass(name);
        Add(info ? info->klass() : nullptr, &RecordCodec);
    }
}

template <class T>
void CodecRegistry::NumberCodec(CodecRegistry& self, sr::Class* element)
{
    // The arguments are taken before anything is read and the result is set
    // after, so a nested call in between cannot mix them up.
    const CallState call = self.m_Call;
    if (call.mode == Mode::Create) {
        self.m_Call.result = NewElements(element, call.count);
    } else if (call.mode == Mode::Read) {
        CheckFits(call.data, call.size, call.position, call.count, sizeof(T));
        sr::Array* a = NewElements(element, call.count);
        ByteSpan bytes(call.data, call.size);
        int32_t position = call.position;
        T* items = ArrayData<T>(a);
        ScriptRead([&] {
            for (int32_t i = 0; i < call.count; ++i)
                items[i] = ReadNumber<T>(bytes, position);
        });
        self.m_Call.position = position;
        self.m_Call.result = a;
    }
}

void CodecRegistry::RecordCodec(CodecRegistry& self, sr::Class* element)
{
    const CallState call = self.m_Call;
    if (call.mode == Mode::None)
        return;
    if (call.mode == Mode::Read)
        CheckFits(call.data, call.size, call.position, call.count, 1);
    sr::Array* a = NewElements(element, call.count);
    auto** items = ArrayData<sr::Object*>(a);
    for (int32_t i = 0; i < call.count; ++i)
        sr::WriteBarrier(&items[i], sr::NewObject(element));
    int32_t position = call.position;
    if (call.mode == Mode::Read)
        for (int32_t i = 0; i < call.count; ++i)
            MessageFactory::ReadFields(call.data, call.size, position, items[i]);
    self.m_Call.position = position;
    self.m_Call.result = a;
}

sr::Array* CodecRegistry::Run(sr::Class* element)
{
    m_Call.result = nullptr;
    auto row = m_Rows.find(element);
    if (row == m_Rows.end())
        return nullptr;
    row->second(*this, element);
    return m_Call.result;
}

sr::Array* CodecRegistry::CreateArray(sr::Class* element, int32_t count)
{
    m_Call = CallState{Mode::Create, nullptr, 0, 0, count, nullptr};
    return Run(element);
}

sr::Array* CodecRegistry::ReadArray(sr::Class* element, const uint8_t* data, size_t size, int32_t& position,
                                    int32_t count)
{
    m_Call = CallState{Mode::Read, data, size, position, count, nullptr};
    sr::Array* a = Run(element);
    if (a != nullptr)
        position = m_Call.position;
    return a;
}

} // namespace game::net
