// Arbitrary bytes through the whole-array frame splitter: the returned rest
// must be a tail of the input, and the cut must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Game/Net/Socket/BytesUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace game::net;
    Bytes bytes(data, data + size);
    PayloadQueue out;
    Bytes rest = BytesUtil::SplitFrames(bytes, out);
    if (rest.size() > bytes.size() || !std::equal(rest.begin(), rest.end(), bytes.end() - ptrdiff_t(rest.size())))
        std::abort();
    return 0;
}
