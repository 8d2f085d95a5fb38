// The member-driven codec of MessageFactory: writes and reads the members of
// any script object that carry the MessageField marker, walking the runtime's
// field descriptions.
#include <cstring>

#include "Game/Net/Codec/CodecRegistry.h"
#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/MessageFactory.h"

namespace game::net {

namespace sr = scriptruntime;

namespace {

// Nesting deeper than this is a class that contains itself.
constexpr int kMaxDepth = 32;

bool IsStopClass(const sr::Class* k)
{
    if (k == nullptr || k->parent == nullptr)
        return true; // the root object class
    const std::string& ns = k->nameSpace;
    return (ns == "QueltEngine" && (k->name == "MonoBehaviour" || k->name == "Object"));
}

// The marker's length, or -1 when the member carries none.
int32_t MarkerLength(const sr::Field* f)
{
    static sr::Class* marker = nullptr;
    if (marker == nullptr)
        marker = sr::ClassOf<MessageField>::Get();
    sr::Object* a = sr::AttributesGet(f->attributes, marker);
    return a ? static_cast<MessageField*>(a)->length : -1;
}

void* Slot(sr::Object* obj, const sr::Field* f)
{
    return f->staticAddress ? f->staticAddress : reinterpret_cast<char*>(obj) + f->offset;
}

int NumberWidth(sr::ElementType k)
{
    switch (k) {
    case sr::ElementType::U1: case sr::ElementType::Boolean: return 1;
    case sr::ElementType::I2: case sr::ElementType::U2: return 2;
    case sr::ElementType::I4: case sr::ElementType::U4: case sr::ElementType::R4: return 4;
    case sr::ElementType::I8: case sr::ElementType::U8: return 8;
    default: return 0;
    }
}

sr::ElementType KindOfClass(const sr::Class* k) { return k ? k->byvalType.kind : sr::ElementType::Void; }

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_W(out) {}

    // Which members an object writes: only the marked ones (Always), only the
    // marked ones when the object is a message or record (IfMessage, the mode
    // of every nested object and array element), or all of them (Never).
    enum class Marked { Always, IfMessage, Never };

    void Object(sr::Object* obj, int depth, Marked mode = Marked::IfMessage)
    {
        if (depth > kMaxDepth)
            RaiseCodecError("ArgumentException", "objects nest deeper than the codec follows");
        static sr::Class* message = nullptr;
        if (message == nullptr)
            message = sr::ClassOf<INetMessage>::Get();
        const bool marked = mode == Marked::Always ||
                            (mode == Marked::IfMessage && sr::ClassIsSubclassOf(obj->klass, message, true));
        for (const sr::Field* f : MessageFactory::GetMembers(obj->klass)) {
            int32_t length = MarkerLength(f);
            if (length >= 0 || !marked)
                Member(obj, f, length, depth);
        }
    }

private:
    // `length` < 0: an unmarked member, written with length 0 and no prefix.
    void Member(sr::Object* obj, const sr::Field* f, int32_t length, int depth)
    {
        void* slot = Slot(obj, f);
        const sr::Type& t = f->type;
        if (length < 0) {
            length = 0;
        } else if (length == 0) {
            int32_t prefix = 0;
            if (t.kind == sr::ElementType::String) {
                auto* s = *static_cast<sr::String**>(slot);
                prefix = s ? int32_t(GameTextEncoding::Current().ByteCount(sr::StringView(s))) : 0;
            } else if (t.kind == sr::ElementType::SzArray) {
                prefix = ArrayLength(*static_cast<sr::Array**>(slot));
            }
            m_W.Put<int32_t>(prefix);
            length = prefix;
        }
        switch (t.kind) {
        case sr::ElementType::String:
            m_W.PutText(*static_cast<sr::String**>(slot), length);
            return;
        case sr::ElementType::SzArray:
            Array(static_cast<sr::Array**>(slot), t.klass, length, depth);
            return;
        case sr::ElementType::Class: {
            auto** nested = static_cast<sr::Object**>(slot);
            if (*nested == nullptr)
                sr::WriteBarrier(nested, sr::NewObject(t.klass)); // written as a new one, and kept
            Object(*nested, depth + 1);
            return;
        }
        case sr::ElementType::ValueType:
            if (t.klass && t.klass->isEnum) {
                int64_t v = 0;
                std::memcpy(&v, slot, size_t(NumberWidth(KindOfClass(t.klass->enumBaseClass))));
                m_W.Put<int32_t>(int32_t(v));
            }
            return;
        default:
            Number(slot, t.kind);
        }
    }

    void Number(const void* p, sr::ElementType k)
    {
        int w = NumberWidth(k);
        if (w == 0 || k == sr::ElementType::Boolean) {
            if (k == sr::ElementType::Boolean)
                m_W.Put<uint8_t>(*static_cast<const bool*>(p) ? 1 : 0);
            return;
        }
        const auto* b = static_cast<const uint8_t*>(p);
        m_W.Bytes().insert(m_W.Bytes().end(), b, b + w);
    }

    void Array(sr::Array** slot, sr::Class* element, int32_t length, int depth)
    {
        sr::ElementType ek = KindOfClass(element);
        bool records = element && !element->valueType && ek != sr::ElementType::String;
        if (*slot == nullptr) {
            // A missing array is written as the registry's default elements;
            // an element type without a row writes nothing more.
            sr::Array* made = element ? CodecRegistry::Instance().CreateArray(element, length) : nullptr;
            if (made == nullptr)
                return;
            sr::WriteBarrier(slot, made);
        }
        if (ArrayLength(*slot) < length)
            RaiseCodecError("ArgumentException", "array holds fewer elements than its marked length");
        char* items = static_cast<char*>(sr::ArrayElements(*slot));
        for (int32_t i = 0; i < length; ++i) {
            if (records) {
                sr::Object* item = reinterpret_cast<sr::Object**>(items)[i];
                if (item == nullptr)
                    RaiseNullReference("an array element is missing");
                Object(item, depth + 1);
            } else {
                Number(items + size_t(i) * size_t(element->elementSize ? element->elementSize : NumberWidth(ek)), ek);
            }
        }
    }

    WireWriter m_W;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size, int32_t pos) : m_B(data, size), m_Pos(pos) {}
    int32_t Position() const { return m_Pos; }

    void Object(sr::Object* obj, int depth)
    {
        if (depth > kMaxDepth)
            RaiseCodecError("ArgumentException", "objects nest deeper than the codec follows");
        for (const sr::Field* f : MessageFactory::GetMembers(obj->klass)) {
            int32_t length = MarkerLength(f);
            if (length < 0)
                continue;
            if (length == 0) {
                length = ByteCodec::ReadInt32(m_B, m_Pos);
                if (length < 0)
                    RaiseCodecError("ArgumentException", "negative member length");
            }
            Member(obj, f, length, depth);
        }
    }

private:
    void Member(sr::Object* obj, const sr::Field* f, int32_t length, int depth)
    {
        // Static members are read past but never assigned.
        alignas(8) uint8_t scratch[8] = {};
        sr::Object* scratchRef = nullptr;
        const bool isStatic = f->staticAddress != nullptr;
        void* slot = isStatic ? static_cast<void*>(scratch) : Slot(obj, f);
        const sr::Type& t = f->type;
        switch (t.kind) {
        case sr::ElementType::String: {
            sr::String* s = ReadTextField(m_B, m_Pos, length);
            if (!isStatic)
                sr::WriteBarrier(slot, s);
            return;
        }
        case sr::ElementType::SzArray: {
            if (sr::Array* a = Array(t.klass, length))
                sr::WriteBarrier(isStatic ? static_cast<void*>(&scratchRef) : slot, a);
            return;
        }
        case sr::ElementType::Class: {
            sr::Object* nested = sr::NewObject(t.klass);
            Object(nested, depth + 1);
            sr::WriteBarrier(isStatic ? static_cast<void*>(&scratchRef) : slot, nested);
            return;
        }
        case sr::ElementType::ValueType:
            if (t.klass && t.klass->isEnum) {
                int32_t v = ByteCodec::ReadInt32(m_B, m_Pos);
                std::memcpy(slot, &v, size_t(NumberWidth(KindOfClass(t.klass->enumBaseClass))));
            }
            return;
        default:
            Number(slot, t.kind);
        }
    }

    void Number(void* p, sr::ElementType k)
    {
        switch (k) {
        case sr::ElementType::Boolean: *static_cast<bool*>(p) = ByteCodec::ReadBool(m_B, m_Pos); break;
        case sr::ElementType::U1: *static_cast<uint8_t*>(p) = ByteCodec::ReadByte(m_B, m_Pos); break;
        case sr::ElementType::I2: case sr::ElementType::U2: { auto v = ByteCodec::ReadUInt16(m_B, m_Pos); std::memcpy(p, &v, 2); break; }
        case sr::ElementType::I4: case sr::ElementType::U4: case sr::ElementType::R4: { auto v = ByteCodec::ReadUInt32(m_B, m_Pos); std::memcpy(p, &v, 4); break; }
        case sr::ElementType::I8: case sr::ElementType::U8: { auto v = ByteCodec::ReadUInt64(m_B, m_Pos); std::memcpy(p, &v, 8); break; }
        default: break; // a type the codec does not carry: nothing is read
        }
    }

    // Arrays by element type: bytes and 16-, 32- and 64-bit integers through
    // the byte codec's array readers, everything else (records, booleans,
    // floats) through the codec registry; null when the registry has no row
    // for the element type (nothing is read). Counts are checked against the
    // bytes left before anything is made.
    sr::Array* Array(sr::Class* element, int32_t length)
    {
        switch (KindOfClass(element)) {
        case sr::ElementType::U1: return ReadNumberArray<uint8_t>(m_B, m_Pos, length);
        case sr::ElementType::I2: return ReadNumberArray<int16_t>(m_B, m_Pos, length);
        case sr::ElementType::U2: return ReadNumberArray<uint16_t>(m_B, m_Pos, length);
        case sr::ElementType::I4: return ReadNumberArray<int32_t>(m_B, m_Pos, length);
        case sr::ElementType::U4: return ReadNumberArray<uint32_t>(m_B, m_Pos, length);
        case sr::ElementType::I8: return ReadNumberArray<int64_t>(m_B, m_Pos, length);
        case sr::ElementType::U8: return ReadNumberArray<uint64_t>(m_B, m_Pos, length);
        default:
            return element ? CodecRegistry::Instance().ReadArray(element, m_B.data(), m_B.size(), m_Pos, length)
                           : nullptr;
        }
    }

    ByteSpan m_B;
    int32_t m_Pos;
};

void ResetObject(sr::Object* obj, int depth)
{
    if (depth > kMaxDepth)
        return;
    for (const sr::Field* f : MessageFactory::GetMembers(obj->klass)) {
        if (f->staticAddress != nullptr)
            continue;
        void* slot = Slot(obj, f);
        const sr::Type& t = f->type;
        switch (t.kind) {
        case sr::ElementType::String: sr::WriteBarrier(slot, EmptyText()); break;
        case sr::ElementType::SzArray: sr::WriteBarrier(slot, nullptr); break;
        case sr::ElementType::Class:
            if (auto* nested = *static_cast<sr::Object**>(slot))
                ResetObject(nested, depth + 1);
            break;
        case sr::ElementType::ValueType:
            if (t.klass && t.klass->isEnum)
                std::memset(slot, 0, size_t(NumberWidth(KindOfClass(t.klass->enumBaseClass))));
            break;
        default:
            if (int w = NumberWidth(t.kind))
                std::memset(slot, 0, size_t(w));
        }
    }
}

} // namespace

std::vector<const sr::Field*> MessageFactory::GetMembers(sr::Class* klass)
{
    std::vector<const sr::Field*> members;
    if (klass == nullptr)
        return members;
    constexpr uint16_t kAccess = 0x7;
    // What the class lists with every binding: its own fields, then the
    // non-private fields its bases add (static ones included)...
    for (const sr::Field* f : klass->fields)
        members.push_back(f);
    for (sr::Class* base = klass->parent; !IsStopClass(base); base = base->parent)
        for (const sr::Field* f : base->fields)
            if ((f->flags & kAccess) != sr::kFieldAttrPrivate)
                members.push_back(f);
    // ...then each base's non-public instance fields, so a protected field
    // is listed (and written) again.
    for (sr::Class* base = klass->parent; !IsStopClass(base); base = base->parent)
        for (const sr::Field* f : base->fields)
            if (f->staticAddress == nullptr && (f->flags & kAccess) != sr::kFieldAttrPublic)
                members.push_back(f);
    return members;
}

namespace {
std::vector<uint8_t> WriteMembers(sr::Object* obj, Writer::Marked mode)
{
    if (obj == nullptr)
        RaiseNullReference("no object to serialize");
    std::vector<uint8_t> out;
    Writer(out).Object(obj, 0, mode);
    return out;
}
} // namespace

std::vector<uint8_t> MessageFactory::Serialize(sr::Object* obj)
{
    return WriteMembers(obj, Writer::Marked::Always);
}

std::vector<uint8_t> MessageFactory::SerializeObject(sr::Object* obj, bool markedOnly)
{
    return WriteMembers(obj, markedOnly ? Writer::Marked::IfMessage : Writer::Marked::Never);
}

sr::Object* MessageFactory::ReadFields(const uint8_t* data, size_t size, int32_t& position, sr::Object* target)
{
    if (target == nullptr)
        return nullptr;
    // Records inside arrays come back here through the codec registry; the
    // depth across those calls is bounded like a nested object's.
    static thread_local int depth = 0;
    if (depth > kMaxDepth)
        RaiseCodecError("ArgumentException", "objects nest deeper than the codec follows");
    struct DepthGuard {
        DepthGuard() { ++depth; }
        ~DepthGuard() { --depth; }
    } guard;
    Reader r(data, size, position);
    ScriptRead([&] { r.Object(target, 0); });
    position = r.Position();
    return target;
}

sr::Object* MessageFactory::Deserialize(const uint8_t* data, size_t size, sr::Class* klass)
{
    sr::Object* obj = Get(klass);
    int32_t pos = 0;
    return obj ? ReadFields(data, size, pos, obj) : nullptr;
}

sr::Object* MessageFactory::Deserialize(const uint8_t* data, size_t size, std::string_view fullName)
{
    sr::Object* obj = Get(fullName);
    int32_t pos = 0;
    return obj ? ReadFields(data, size, pos, obj) : nullptr;
}

void MessageFactory::Reset(sr::Object* obj)
{
    if (obj == nullptr)
        RaiseNullReference("no object to reset");
    ResetObject(obj, 0);
}

} // namespace game::net
