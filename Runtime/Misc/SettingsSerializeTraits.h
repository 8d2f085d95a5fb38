#pragma once
// Stored forms of the small value types the settings records hold: GUID (four
// "unsigned int" words "data[0]".."data[3]"), Hash128 (sixteen "UInt8"
// "bytes[0]".."bytes[15]"); the maths types' forms are in MathSerializeTraits.h.
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/GUID.h"

template<>
struct SerializeTraits<GUID>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const GUID*) { return "GUID"; }
    template<class TransferFunction>
    static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

template<>
struct SerializeTraits<Hash128>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const Hash128*) { return "Hash128"; }
    template<class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]",
                                               "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.hashData.bytes[i], kNames[i]);
    }
};
