// One sweep over every message and record class of the table: fresh objects
// write their layout's size with zeros, random objects come back equal.
#include <cstring>
#include <random>
#include <set>

#include "CodecTestSupport.h"

namespace codectest {
namespace {

using game::net::AllMessageClasses;
using game::net::MessageClassInfo;
using game::net::WireFieldInfo;
using game::net::WireFieldKind;

template <class T>
T& Slot(sr::Object* obj, const sr::Field* f) { return *reinterpret_cast<T*>(reinterpret_cast<char*>(obj) + f->offset); }

const std::vector<const sr::Field*> InstanceFields(sr::Class* k)
{
    std::vector<const sr::Field*> out;
    for (const sr::Field* f : k->fields)
        if (f->staticAddress == nullptr)
            out.push_back(f);
    return out;
}

// Fills an object with random values that the wire carries unchanged.
class RandomFiller {
public:
    explicit RandomFiller(uint32_t seed) : m_Rng(seed) {}

    sr::Object* Make(const MessageClassInfo& info, int depth = 0)
    {
        sr::Object* obj = sr::NewObject(info.klass());
        auto fields = InstanceFields(info.klass());
        EXPECT_EQ(fields.size(), info.fieldCount) << info.name;
        for (size_t i = 0; i < info.fieldCount && i < fields.size(); ++i)
            Fill(obj, fields[i], info.fields[i], depth);
        return obj;
    }

private:
    void FillNumber(void* p, sr::ElementType e)
    {
        uint64_t v = m_Rng();
        switch (e) {
        case sr::ElementType::Boolean: *static_cast<bool*>(p) = v & 1; break;
        case sr::ElementType::U1: case sr::ElementType::I1: std::memcpy(p, &v, 1); break;
        case sr::ElementType::U2: case sr::ElementType::I2: std::memcpy(p, &v, 2); break;
        case sr::ElementType::U4: case sr::ElementType::I4: std::memcpy(p, &v, 4); break;
        case sr::ElementType::R4: { float f = float(int32_t(v % 100000)) / 8.0f; std::memcpy(p, &f, 4); break; }
        default: std::memcpy(p, &v, 8); break;
        }
    }
    static size_t Width(sr::ElementType e)
    {
        switch (e) {
        case sr::ElementType::Boolean: case sr::ElementType::U1: case sr::ElementType::I1: return 1;
        case sr::ElementType::U2: case sr::ElementType::I2: return 2;
        case sr::ElementType::U4: case sr::ElementType::I4: case sr::ElementType::R4: return 4;
        default: return 8;
        }
    }
    sr::String* RandomText(int32_t width)
    {
        // ASCII letters and two-byte characters, within the field's width.
        static const char16_t kWide[] = {u'\u4E2D', u'\u6587', u'\u00B7', u'\u3000'};
        std::u16string s;
        int32_t used = 0;
        int32_t target = int32_t(m_Rng() % uint32_t(width + 1));
        while (used < target) {
            if (used + 2 <= target && (m_Rng() & 1)) {
                s.push_back(kWide[m_Rng() % 4]);
                used += 2;
            } else {
                s.push_back(char16_t('a' + m_Rng() % 26));
                used += 1;
            }
        }
        return Text(s);
    }
    sr::Array* NumberArray(sr::ElementType e, int32_t n)
    {
        sr::Array* a = sr::NewArray(sr::PrimitiveClass(e), uintptr_t(n));
        for (int32_t i = 0; i < n; ++i)
            FillNumber(static_cast<char*>(sr::ArrayElements(a)) + size_t(i) * Width(e), e);
        return a;
    }
    sr::Array* RecordArray(const char* record, int32_t n, int depth)
    {
        const MessageClassInfo* info = game::net::FindMessageClass(record);
        sr::Array* a = sr::NewArray(info->klass(), uintptr_t(n));
        for (int32_t i = 0; i < n; ++i)
            static_cast<sr::Object**>(sr::ArrayElements(a))[i] = Make(*info, depth + 1);
        return a;
    }
    void Fill(sr::Object* obj, const sr::Field* f, const WireFieldInfo& w, int depth)
    {
        void* p = reinterpret_cast<char*>(obj) + f->offset;
        int32_t listLength = depth < 2 ? int32_t(m_Rng() % 4) : 0;
        switch (w.kind) {
        case WireFieldKind::Number: FillNumber(p, w.element); break;
        case WireFieldKind::Text: Slot<sr::String*>(obj, f) = RandomText(w.count); break;
        case WireFieldKind::Array: Slot<sr::Array*>(obj, f) = NumberArray(w.element, w.count); break;
        case WireFieldKind::List: Slot<sr::Array*>(obj, f) = NumberArray(w.element, listLength); break;
        case WireFieldKind::Record:
            Slot<sr::Object*>(obj, f) = Make(*game::net::FindMessageClass(w.record), depth + 1);
            break;
        case WireFieldKind::Records: Slot<sr::Array*>(obj, f) = RecordArray(w.record, w.count, depth); break;
        case WireFieldKind::RecordList: Slot<sr::Array*>(obj, f) = RecordArray(w.record, listLength, depth); break;
        }
    }

    std::mt19937_64 m_Rng;
};

// Every field the encoder writes is present after writing.
void ExpectNoMissingField(sr::Object* obj, const MessageClassInfo& info)
{
    auto fields = InstanceFields(info.klass());
    for (size_t i = 0; i < info.fieldCount; ++i) {
        if (info.fields[i].kind == WireFieldKind::Number)
            continue;
        sr::Object* value = Slot<sr::Object*>(obj, fields[i]);
        ASSERT_NE(value, nullptr) << info.name << "." << info.fields[i].name;
        if (info.fields[i].kind == WireFieldKind::Record)
            ExpectNoMissingField(value, *game::net::FindMessageClass(info.fields[i].record));
    }
}

TEST_F(CodecTest, TableHoldsEveryClassOnceAndDeclaresItToTheScripts)
{
    const auto& all = AllMessageClasses();
    size_t messages = 0, records = 0;
    std::set<std::pair<uint16_t, int32_t>> ids;
    for (const MessageClassInfo& info : all) {
        (info.isMessage ? messages : records)++;
        ASSERT_NE(info.klass(), nullptr) << info.name;
        EXPECT_EQ(info.klass()->name, info.name);
        EXPECT_EQ(game::net::FindMessageClass(info.klass()), &info);
        if (info.isMessage) {
            EXPECT_TRUE(ids.insert({info.id, info.form}).second) << info.name;
        }
    }
    EXPECT_EQ(messages, 322u);
    EXPECT_EQ(records, 61u);
    // The record letters of the record catalogue are kept beside the class names.
    EXPECT_STREQ(game::net::FindMessageClass("WireRecordC")->letter, "AY");
    EXPECT_STREQ(game::net::FindMessageClass("LoginRecordB")->letter, "AJ");
    // Members carry their markers: text width, array count, 0 for a list, 1 otherwise.
    sr::Class* marker = sr::ClassOf<game::net::MessageField>::Get();
    sr::Class* k = sr::ClassOf<game::net::GuildMsg_31_2>::Get();
    auto fields = InstanceFields(k);
    ASSERT_EQ(fields.size(), 2u);
    auto length = [&](const sr::Field* f) {
        sr::Object* a = sr::AttributesGet(sr::AttributesFromField(const_cast<sr::Field*>(f)), marker);
        return a ? static_cast<game::net::MessageField*>(a)->length : -1;
    };
    EXPECT_EQ(length(fields[0]), 1);
    EXPECT_EQ(length(fields[1]), 0);
    EXPECT_EQ(length(InstanceFields(sr::ClassOf<game::net::RelationRecordD>::Get())[0]), 48);
}

TEST_F(CodecTest, FreshObjectsWriteTheirLayoutSizeInZerosAndKeepWhatWasMissing)
{
    for (const MessageClassInfo& info : AllMessageClasses()) {
        sr::Object* obj = sr::NewObject(info.klass());
        std::vector<uint8_t> bytes = Bytes(obj);
        ASSERT_EQ(bytes.size(), size_t(info.size)) << info.name;
        size_t body = 0;
        if (info.isMessage) {
            EXPECT_EQ(bytes[0], info.id & 0xFF) << info.name;
            EXPECT_EQ(bytes[1], info.id >> 8) << info.name;
            body = 2;
        }
        for (size_t i = body; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], 0) << info.name << " byte " << i;
        ExpectNoMissingField(obj, info);
    }
}

// True when the member-driven reader can read every record array the class
// holds (nested ones too): their element classes have codec registry rows.
bool RecordArraysRegistered(const MessageClassInfo& info)
{
    for (size_t i = 0; i < info.fieldCount; ++i) {
        const game::net::WireFieldInfo& f = info.fields[i];
        if (f.record == nullptr)
            continue;
        const MessageClassInfo* rec = game::net::FindMessageClass(f.record);
        bool array = f.kind == game::net::WireFieldKind::Records || f.kind == game::net::WireFieldKind::RecordList;
        if (array && !game::net::CodecRegistry::Instance().HasRow(rec->klass()))
            return false;
        if (!RecordArraysRegistered(*rec))
            return false;
    }
    return true;
}

TEST_F(CodecTest, RandomObjectsComeBackEqualThroughTheDecoders)
{
    RandomFiller filler(35);
    size_t memberRoundTrips = 0;
    for (const MessageClassInfo& info : AllMessageClasses()) {
        for (int round = 0; round < 3; ++round) {
            sr::Object* obj = filler.Make(info);
            std::vector<uint8_t> bytes = Bytes(obj);
            if (!info.variable) {
                ASSERT_EQ(bytes.size(), size_t(info.size)) << info.name;
            }
            sr::Object* back = sr::NewObject(info.klass());
            int32_t end = 0;
            info.decode(back, bytes, end);
            ASSERT_EQ(size_t(end), bytes.size()) << info.name;
            ASSERT_EQ(Bytes(back), bytes) << info.name;
            // The member-driven codec writes the same fields without the id and reads them back.
            std::vector<uint8_t> body(bytes.begin() + (info.isMessage ? 2 : 0), bytes.end());
            ASSERT_EQ(game::net::MessageFactory::Serialize(obj), body) << info.name;
            // It reads record arrays through the codec registry, so only
            // classes whose record arrays have rows come back whole that way.
            if (RecordArraysRegistered(info)) {
                sr::Object* viaMembers = sr::NewObject(info.klass());
                int32_t position = 0;
                game::net::MessageFactory::ReadFields(body.data(), body.size(), position, viaMembers);
                ASSERT_EQ(size_t(position), body.size()) << info.name;
                ASSERT_EQ(Bytes(viaMembers), bytes) << info.name;
                ++memberRoundTrips;
            }
            // Every prefix is too short and fails without a partial result.
            if (bytes.size() > 2) {
                std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
                EXPECT_NE(RaisedBy([&] { game::net::MessageFactory::Parse(info, cut.data(), cut.size()); }), "")
                    << info.name;
            }
        }
    }
    std::printf("member-driven round trips: %zu of %zu\n", memberRoundTrips / 3, AllMessageClasses().size());
    EXPECT_GT(memberRoundTrips / 3, AllMessageClasses().size() * 3 / 4);
}

} // namespace
} // namespace codectest
