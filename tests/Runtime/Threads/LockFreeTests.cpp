#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"

TEST(AtomicQueue, DequeueHandsBackTheOldDummyWithThePayload)
{
    AtomicQueue* queue = AtomicQueue::Create();
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    AtomicNode* node = AllocAtomicNode();
    node->data[0] = (void*)1;
    node->data[1] = (void*)2;
    node->data[2] = (void*)3;
    queue->Enqueue(node);
    EXPECT_FALSE(queue->IsEmpty());
    AtomicNode* out = queue->Dequeue();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, node);
    EXPECT_EQ(out->data[0], (void*)1);
    EXPECT_EQ(out->data[2], (void*)3);
    EXPECT_TRUE(queue->IsEmpty());
    FreeWithLabel(out, kMemThread);
    // `node` is the dummy now and is freed with the queue.
    AtomicQueue::Destroy(queue);
}

TEST(AtomicQueue, EnqueueAllAppendsAChainInOrder)
{
    AtomicQueue* queue = AtomicQueue::Create();
    AtomicNode* nodes[3];
    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = AllocAtomicNode();
        nodes[i]->data[0] = (void*)(intptr_t)(i + 10);
    }
    nodes[0]->SetNext(nodes[1]);
    nodes[1]->SetNext(nodes[2]);
    queue->EnqueueAll(nodes[0], nodes[2]);
    std::vector<AtomicNode*> out;
    while (AtomicNode* n = queue->Dequeue())
        out.push_back(n);
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i]->data[0], (void*)(intptr_t)(i + 10));
    for (AtomicNode* n : out)
        FreeWithLabel(n, n == out[0] ? kMemThread : kMemThread);
    AtomicQueue::Destroy(queue);
}

TEST(AtomicQueue, TwoProducersTwoConsumersDeliverEveryItemOnce)
{
    constexpr int kPerProducer = 20000;
    AtomicQueue* queue = AtomicQueue::Create();
    // Nodes are recycled, never freed while consumers run.
    std::vector<AtomicNode*> pool;
    for (int i = 0; i < 2 * kPerProducer; ++i)
        pool.push_back(AllocAtomicNode());
    struct Shared
    {
        AtomicQueue* queue;
        std::vector<AtomicNode*>* pool;
        std::atomic<int> consumed{0};
        std::atomic<long> sum{0};
        std::vector<AtomicNode*> taken[2];
    } shared;
    shared.queue = queue;
    shared.pool = &pool;
    struct Arg
    {
        Shared* shared;
        int index;
    } args[4] = {{&shared, 0}, {&shared, 1}, {&shared, 0}, {&shared, 1}};
    auto producer = [](void* a) -> void* {
        Arg* arg = (Arg*)a;
        for (int i = 0; i < kPerProducer; ++i)
        {
            AtomicNode* node = (*arg->shared->pool)[arg->index * kPerProducer + i];
            node->data[0] = (void*)(intptr_t)(arg->index * kPerProducer + i + 1);
            arg->shared->queue->Enqueue(node);
        }
        return nullptr;
    };
    auto consumer = [](void* a) -> void* {
        Arg* arg = (Arg*)a;
        Shared* shared = arg->shared;
        while (shared->consumed.load() < 2 * kPerProducer)
        {
            if (AtomicNode* node = shared->queue->Dequeue())
            {
                shared->sum.fetch_add((long)(intptr_t)node->data[0]);
                shared->taken[arg->index].push_back(node);
                shared->consumed.fetch_add(1);
            }
            else
            {
                Thread::YieldProcessor();
            }
        }
        return nullptr;
    };
    Thread threads[4];
    threads[0].Run(producer, &args[0]);
    threads[1].Run(producer, &args[1]);
    threads[2].Run(consumer, &args[2]);
    threads[3].Run(consumer, &args[3]);
    for (Thread& t : threads)
        t.WaitForExit(false);
    long n = 2 * kPerProducer;
    EXPECT_EQ(shared.sum.load(), n * (n + 1) / 2);
    EXPECT_TRUE(queue->IsEmpty());
    // Everything handed out (the original dummy and all but the last node) is
    // freed here; the last node is the queue's dummy.
    for (auto& list : shared.taken)
        for (AtomicNode* node : list)
            FreeWithLabel(node, kMemThread);
    AtomicQueue::Destroy(queue);
}

TEST(AtomicList, TagsGuardAddAndClear)
{
    AtomicList list;
    list.Init();
    AtomicNode a{}, b{};
    EXPECT_TRUE(list.Add(&a, &a, 0));
    EXPECT_FALSE(list.Add(&b, &b, 7));
    EXPECT_EQ(list.Load(), &a);
    EXPECT_TRUE(list.Add(&b, &b, 0));
    EXPECT_EQ(list.Load(), &b);
    EXPECT_EQ(b.Next(), &a);
    uint64_t tag = 99;
    EXPECT_EQ(list.LoadBoth(tag), &b);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(list.Clear(&a, 0), nullptr); // stale head: unchanged
    EXPECT_EQ(list.Load(), &b);
    EXPECT_EQ(list.Clear(&b, 0), &b);
    EXPECT_EQ(list.Load(), nullptr);
    EXPECT_EQ(list.LoadTag(), 1u);
    list.Reset(&a, 5);
    EXPECT_EQ(list.Touch(9), &a);
    EXPECT_EQ(list.LoadTag(), 9u);
    EXPECT_EQ(list.Load(), nullptr);
}

TEST(CircularBuffer, MessagesFitWrapAndReadBackWhole)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    EXPECT_EQ(ring.ReserveMessage(60), nullptr);
    char out[64];
    uint32_t length = 0;
    for (int round = 0; round < 10; ++round)
    {
        char data[20];
        memset(data, 'a' + round, sizeof(data));
        auto* message = ring.ReserveMessage(20);
        ASSERT_NE(message, nullptr) << round;
        ring.CommitMessage(message, data, 0, 20);
        ASSERT_TRUE(ring.ReadMessage(out, &length));
        EXPECT_EQ(length, 20u);
        EXPECT_EQ(memcmp(out, data, 20), 0) << round;
    }
    EXPECT_FALSE(ring.ReadMessage(out));
}

TEST(CircularBuffer, CommitsArePublishedInReservationOrder)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(256);
    auto* a = ring.ReserveMessage(8);
    auto* b = ring.ReserveMessage(8);
    std::atomic<bool> bCommitted{false};
    struct Args
    {
        MultiWriterSingleReaderAtomicCircularBuffer* ring;
        void* b;
        std::atomic<bool>* done;
    } args{&ring, b, &bCommitted};
    Thread writerB;
    writerB.Run(
        [](void* p) -> void* {
            Args* args = (Args*)p;
            uint64_t value = 2;
            args->ring->CommitMessage(args->b, &value, 0, 8);
            args->done->store(true);
            return nullptr;
        },
        &args);
    Thread::Sleep(0.005);
    EXPECT_FALSE(bCommitted.load());
    EXPECT_EQ(ring.PeekMessageLength(), -1);
    uint64_t value = 1;
    ring.CommitMessage(a, &value, 0, 8);
    writerB.WaitForExit(false);
    uint64_t out = 0;
    ASSERT_TRUE(ring.ReadMessage(&out));
    EXPECT_EQ(out, 1u);
    ASSERT_TRUE(ring.ReadMessage(&out));
    EXPECT_EQ(out, 2u);
}

TEST(CircularBuffer, TwoWritersOneReaderStress)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(1024);
    constexpr int kPerWriter = 20000;
    struct Args
    {
        MultiWriterSingleReaderAtomicCircularBuffer* ring;
        uint32_t base;
    } args[2] = {{&ring, 0}, {&ring, 1000000}};
    auto writer = [](void* p) -> void* {
        Args* args = (Args*)p;
        for (uint32_t i = 0; i < kPerWriter; ++i)
        {
            uint32_t payload[3] = {args->base + i, ~(args->base + i), 7};
            void* message;
            while (!(message = args->ring->ReserveMessage(12)))
                Thread::YieldProcessor();
            args->ring->CommitMessage(message, payload, 0, 12);
        }
        return nullptr;
    };
    Thread w1, w2;
    w1.Run(writer, &args[0]);
    w2.Run(writer, &args[1]);
    uint32_t nextA = 0, nextB = 1000000;
    int received = 0, corrupt = 0;
    while (received < 2 * kPerWriter)
    {
        uint32_t payload[3];
        if (!ring.ReadMessage(payload))
        {
            Thread::YieldProcessor();
            continue;
        }
        ++received;
        if (payload[1] != ~payload[0] || payload[2] != 7)
            ++corrupt;
        else if (payload[0] < 1000000)
            corrupt += payload[0] != nextA++;
        else
            corrupt += payload[0] != nextB++;
    }
    w1.WaitForExit(false);
    w2.WaitForExit(false);
    EXPECT_EQ(corrupt, 0);
}

TEST(AtomicList, ProducersAndATakerNeverLoseOrDuplicateNodes)
{
    constexpr int kPerProducer = 20000;
    AtomicList list;
    list.Init();
    std::vector<AtomicNode> nodes(2 * kPerProducer);
    struct Args
    {
        AtomicList* list;
        AtomicNode* nodes;
    } args[2] = {{&list, nodes.data()}, {&list, nodes.data() + kPerProducer}};
    auto producer = [](void* p) -> void* {
        Args* args = (Args*)p;
        for (int i = 0; i < kPerProducer; ++i)
        {
            AtomicNode* node = &args->nodes[i];
            node->data[0] = node;
            // The taker advances the tag; a stale tag fails and is retried.
            while (!args->list->Add(node, node, args->list->LoadTag()))
                Thread::YieldProcessor();
        }
        return nullptr;
    };
    Thread p1, p2;
    p1.Run(producer, &args[0]);
    p2.Run(producer, &args[1]);
    std::vector<int> seen(nodes.size(), 0);
    int taken = 0;
    while (taken < 2 * kPerProducer)
    {
        uint64_t tag = list.LoadTag();
        for (AtomicNode* node = list.Touch(tag + 1); node; node = node->Next())
        {
            ++seen[node - nodes.data()];
            ++taken;
        }
    }
    p1.WaitForExit(false);
    p2.WaitForExit(false);
    int wrong = 0;
    for (int count : seen)
        wrong += count != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(list.Load(), nullptr);
}
