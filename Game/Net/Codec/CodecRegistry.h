#pragma once
// The table from an element type to its typed array codec, through which the
// member-driven path creates and reads arrays of numbers and records without
// knowing their element type at build time. `Init` fills the table once; a
// second `Init` fails on its first row. Main thread only: the call state is
// shared by every caller.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace game::net {

class CodecRegistry {
public:
    // The process's registry, created on first use.
    static CodecRegistry& Instance();

    // Adds the 9 number types and the 41 record classes, in that order.
    // Raises an argument error (duplicate key) when a row is already there;
    // the rows added before stay.
    void Init();

    // A new array of `count` default elements (zero numbers, new record
    // objects), or null when the element type has no row. A negative count
    // raises an overflow error; 1000 elements or more are logged.
    scriptruntime::Array* CreateArray(scriptruntime::Class* element, int32_t count);
    // A new array of `count` elements read from `data` at `position` in index
    // order (numbers little-endian, records by their marked members); the
    // position moves past them only when every element was read. Null, with
    // the position unchanged, when the element type has no row. The count is
    // checked against the bytes left before the array is made.
    scriptruntime::Array* ReadArray(scriptruntime::Class* element, const uint8_t* data, size_t size,
                                    int32_t& position, int32_t count);

    bool HasRow(const scriptruntime::Class* element) const { return m_Rows.count(element) != 0; }
    // The element types in the order they were added.
    const std::vector<scriptruntime::Class*>& Rows() const { return m_Order; }

private:
    enum class Mode { None, Create, Read };
    // What a codec receives and hands back: the arguments of one call.
    struct CallState {
        Mode mode = Mode::None;
        const uint8_t* data = nullptr;
        size_t size = 0;
        int32_t position = 0;
        int32_t count = 0;
        scriptruntime::Array* result = nullptr;
    };
    using Codec = void (*)(CodecRegistry& self, scriptruntime::Class* element);

    template <class T>
    static void NumberCodec(CodecRegistry& self, scriptruntime::Class* element);
    static void RecordCodec(CodecRegistry& self, scriptruntime::Class* element);
    void Add(scriptruntime::Class* element, Codec codec);
    scriptruntime::Array* Run(scriptruntime::Class* element);

    std::unordered_map<const scriptruntime::Class*, Codec> m_Rows;
    std::vector<scriptruntime::Class*> m_Order;
    CallState m_Call;
};

} // namespace game::net
