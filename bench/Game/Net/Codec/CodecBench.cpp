// The message codec against plain copies: encode and decode of a 100-item
// list message and of a 10-byte message against memcpy of the same bytes,
// pooled Get/Recycle against new/delete, and the game text encoding of 10 MB
// against glibc iconv of the same code page.
#include <iconv.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "bench/BenchRatio.h"

namespace {

std::atomic<uint64_t> g_News{0};

} // namespace

// Every heap allocation of the process (operator new included) passes here.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size)
{
    g_News.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

namespace sr = scriptruntime;
using namespace game::net;

void StartRuntime()
{
    static bool ready = [] {
        sr::Initialize();
        sr::CreateRootDomain("bench");
        return true;
    }();
    (void)ready;
}

GameMsg_04* ListMessage()
{
    auto* msg = NewRecord<GameMsg_04>();
    msg->field1 = 7;
    msg->field2 = NewRecordArray<GameRecordC>(100);
    for (int i = 0; i < 100; ++i)
        ArrayData<GameRecordC*>(msg->field2)[i]->field1 = uint32_t(i);
    return msg;
}

// Encode, decode, and give the decoded records back to the pool.
template <bool kRecycleList, class T>
void RoundTrip(benchmark::State& state, T* msg)
{
    // The collector does not see C++ locals: the message is held by a handle.
    uint32_t hold = sr::GCHandleNew(msg, false);
    std::vector<uint8_t> bytes;
    uint64_t news = 0, rounds = 0;
    for (auto _ : state) {
        uint64_t before = g_News.load(std::memory_order_relaxed);
        bytes.clear();
        EncodeBytes(msg, bytes);
        T* back = MessageFactory::Parse<T>(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(back);
        if constexpr (kRecycleList) {
            for (int32_t i = 0; i < ArrayLength(back->field2); ++i)
                MessageFactory::Recycle(ArrayData<sr::Object*>(back->field2)[i]);
        }
        news += g_News.load(std::memory_order_relaxed) - before;
        if (++rounds % 4096 == 0) {
            state.PauseTiming();
            sr::GCCollect();
            state.ResumeTiming();
        }
    }
    sr::GCHandleFree(hold);
    state.counters["mallocs_per_roundtrip"] = double(news) / double(rounds ? rounds : 1);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_Codec_List100_RoundTrip(benchmark::State& state)
{
    StartRuntime();
    RoundTrip<true>(state, ListMessage());
}

void BM_Codec_Small10_RoundTrip(benchmark::State& state)
{
    StartRuntime();
    auto* msg = NewRecord<LoginMsg_01>();
    msg->field1 = 1;
    msg->field2 = 2;
    RoundTrip<false>(state, msg);
}

void MemcpyReference(benchmark::State& state, size_t size)
{
    std::vector<uint8_t> source(size, 0x5A);
    for (auto _ : state) {
        std::vector<uint8_t> copy(size);
        std::memcpy(copy.data(), source.data(), size);
        std::vector<uint8_t> back(size);
        std::memcpy(back.data(), copy.data(), size);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
    state.SetItemsProcessed(state.iterations());
}

void BM_Memcpy_List100_Reference(benchmark::State& state) { MemcpyReference(state, 2 + 4 + 4 + 100 * 12); }
void BM_Memcpy_Small10_Reference(benchmark::State& state) { MemcpyReference(state, 10); }

void BM_Factory_GetRecycle(benchmark::State& state)
{
    StartRuntime();
    MessageFactory::Recycle(NewRecord<GameMsg_03>());
    for (auto _ : state) {
        auto* m = MessageFactory::Get<GameMsg_03>();
        benchmark::DoNotOptimize(m);
        MessageFactory::Recycle(m);
    }
    state.SetItemsProcessed(state.iterations());
}

struct PlainMessage {
    uint32_t a;
    uint8_t b, c;
};

void BM_NewDelete_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        auto* m = new PlainMessage{};
        benchmark::DoNotOptimize(m);
        delete m;
    }
    state.SetItemsProcessed(state.iterations());
}

std::u16string TenMegabytesOfText()
{
    std::u16string text;
    const std::u16string piece = u"Player \u4E2D\u6587\u540D\u5B57 joined the guild \u516C\u4F1A! ";
    while (text.size() * 2 < 10u << 20)
        text += piece;
    return text;
}

void BM_GameTextEncoding_10MB(benchmark::State& state)
{
    std::u16string text = TenMegabytesOfText();
    const GameTextEncoding& enc = GameTextEncoding::Instance();
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (auto _ : state) {
        out.clear();
        enc.Encode(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size() * 2));
    state.SetItemsProcessed(state.iterations());
}

void BM_Iconv_10MB_Reference(benchmark::State& state)
{
    std::u16string text = TenMegabytesOfText();
    iconv_t cd = iconv_open("GBK", "UTF-16LE");
    std::vector<char> out(text.size() * 2);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = reinterpret_cast<char*>(text.data());
        size_t inLeft = text.size() * 2;
        char* o = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &outLeft);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations() * text.size() * 2));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Codec_List100_RoundTrip);
BENCHMARK(BM_Memcpy_List100_Reference);
BENCHMARK(BM_Codec_Small10_RoundTrip);
BENCHMARK(BM_Memcpy_Small10_Reference);
BENCHMARK(BM_Factory_GetRecycle);
BENCHMARK(BM_NewDelete_Reference);
BENCHMARK(BM_GameTextEncoding_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_10MB_Reference)->Unit(benchmark::kMillisecond);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_Codec_List100_RoundTrip", "BM_Memcpy_List100_Reference", 0},
                             {"BM_Codec_Small10_RoundTrip", "BM_Memcpy_Small10_Reference", 0},
                             {"BM_Factory_GetRecycle", "BM_NewDelete_Reference", 0},
                             {"BM_GameTextEncoding_10MB", "BM_Iconv_10MB_Reference", 0})
