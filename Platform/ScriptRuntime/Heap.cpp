// The managed heap: objects, strings, arrays, GC handles and the collector.
#include "Platform/Text/Utf.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Internal/State.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>

namespace scriptruntime {
using namespace internal;

namespace {
void DropPendingFinalizers();
} // namespace

namespace internal {

Object* AllocateObject(Class* klass, size_t size)
{
    // calloc gives 16-byte alignment on this platform, as the header needs.
    void* memory = std::calloc(1, size < kObjectHeaderSize ? kObjectHeaderSize : size);
    if (!memory)
        throw std::bad_alloc();
    Object* obj = static_cast<Object*>(memory);
    obj->klass = klass;
    obj->lockWord = 0;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.objects.push_back(obj);
    return obj;
}

void ResetHeap()
{
    // Callers let due finalisers finish before they take the runtime's lock
    // (Shutdown); whatever is still queued is freed with the rest.
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    DropPendingFinalizers();
    for (Object* obj : s.objects)
        std::free(obj);
    s.objects.clear();
    s.handles.clear();
    s.freeHandles.clear();
    for (auto& k : s.classes) {
        k->typeObject = nullptr;
        for (void* slot : k->staticReferenceSlots)
            *static_cast<Object**>(slot) = nullptr;
    }
}

} // namespace internal

Object* NewObject(Class* klass)
{
    if (!klass)
        return nullptr;
    return AllocateObject(klass, static_cast<size_t>(klass->instanceSize));
}

Object* Box(Class* klass, const void* data)
{
    Object* obj = NewObject(klass);
    if (obj && data)
        std::memcpy(Unbox(obj), data, static_cast<size_t>(ClassArrayElementSize(klass)));
    return obj;
}

String* NewStringUtf16(const char16_t* units, size_t count)
{
    Initialize();
    if (count > 0x3fffffff)
        throw std::bad_alloc();
    auto* s = static_cast<String*>(AllocateObject(Corlib().string, kStringCharsOffset + (count + 1) * sizeof(char16_t)));
    s->length = static_cast<int32_t>(count);
    if (count)
        std::memcpy(s->chars, units, count * sizeof(char16_t));
    s->chars[count] = 0;
    return s;
}

String* NewStringUtf8(const char* text, size_t byteCount)
{
    std::u16string units;
    units.reserve(byteCount);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < byteCount) {
        unsigned char c = p[i];
        uint32_t cp = 0xFFFD;
        size_t need = 0;
        if (c < 0x80) { cp = c; need = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; need = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; need = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; need = 3; }
        else { units.push_back(0xFFFD); ++i; continue; }
        size_t j = 1;
        bool ok = true;
        for (; j <= need; ++j) {
            if (i + j >= byteCount || (p[i + j] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            units.push_back(0xFFFD);
            i += ok ? need + 1 : j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += need + 1;
    }
    return NewStringUtf16(units.data(), units.size());
}

std::string StringToUtf8(const String* s)
{
    if (!s)
        return std::string();
    return platform::Utf16ToUtf8(std::u16string_view(s->chars, static_cast<size_t>(s->length)));
}

Array* NewArray(Class* elementClass, uintptr_t length)
{
    Class* arrayClass = ArrayClassOf(elementClass, 1);
    if (!arrayClass)
        return nullptr;
    const size_t elementSize = static_cast<size_t>(arrayClass->elementSize);
    if (length > (SIZE_MAX - kArrayHeaderSize) / (elementSize ? elementSize : 1) || length > 0x7fffffff)
        throw std::bad_alloc();
    auto* a = static_cast<Array*>(AllocateObject(arrayClass, kArrayHeaderSize + length * elementSize));
    a->bounds = nullptr;
    a->maxLength = length;
    return a;
}

// ---------------------------------------------------------------------------
// GC handles. Numbers are the table index plus one, so 0 is never a handle.

namespace {
uint32_t NewHandle(Object* obj, HandleKind kind)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    uint32_t index;
    if (!s.freeHandles.empty()) {
        index = s.freeHandles.back();
        s.freeHandles.pop_back();
    } else {
        index = static_cast<uint32_t>(s.handles.size());
        s.handles.emplace_back();
    }
    s.handles[index] = HandleEntry{obj, kind};
    return index + 1;
}
} // namespace

uint32_t GCHandleNew(Object* obj, bool pinned)
{
    return NewHandle(obj, pinned ? kHandlePinned : kHandleNormal);
}

uint32_t GCHandleNewWeak(Object* obj, bool trackResurrection)
{
    return NewHandle(obj, trackResurrection ? kHandleWeakTrack : kHandleWeak);
}

Object* GCHandleGetTarget(uint32_t handle)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (handle == 0 || handle > s.handles.size())
        return nullptr;
    return s.handles[handle - 1].target;
}

void GCHandleFree(uint32_t handle)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (handle == 0 || handle > s.handles.size() || s.handles[handle - 1].kind == kHandleFree)
        return;
    s.handles[handle - 1] = HandleEntry{};
    s.freeHandles.push_back(handle - 1);
}

// ---------------------------------------------------------------------------
// Finaliser thread. Objects whose finaliser is due wait in the queue (a root
// of the collector) until the thread runs it; the thread is started with the
// first finaliser and never stopped. Its state is never destroyed, so a
// waiting thread outlives the process's static destructors safely.

namespace {

constexpr uintptr_t kFinalizedBit = 2;

struct FinalizerQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Object*> pending;
    bool running = false;   // a finaliser is running now
    bool started = false;
    size_t finalized = 0;
};

FinalizerQueue& Finalizers()
{
    static FinalizerQueue* queue = new FinalizerQueue();
    return *queue;
}

void FinalizerThreadMain()
{
    ThreadAttach(GetDomain());
    FinalizerQueue& q = Finalizers();
    std::unique_lock<std::mutex> lock(q.mutex);
    for (;;) {
        q.wake.wait(lock, [&] { return !q.pending.empty(); });
        Object* obj = q.pending.front();
        q.running = true;
        lock.unlock();
        try {
            obj->klass->finalizer(obj);
        } catch (...) {
            // A finaliser's exception ends that finaliser only.
        }
        lock.lock();
        // Leaves the queue (and the roots) only once its finaliser has run.
        q.pending.pop_front();
        q.running = false;
        ++q.finalized;
        if (q.pending.empty())
            q.idle.notify_all();
    }
}

// Called by the collector, under the runtime lock.
void QueueForFinalization(const std::vector<Object*>& objects)
{
    if (objects.empty())
        return;
    FinalizerQueue& q = Finalizers();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (Object* obj : objects)
        q.pending.push_back(obj);
    if (!q.started) {
        q.started = true;
        std::thread(&FinalizerThreadMain).detach();
    }
    q.wake.notify_one();
}

void DropPendingFinalizers()
{
    FinalizerQueue& q = Finalizers();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.running)
        q.pending.clear();
}

} // namespace

void GCWaitForPendingFinalizers()
{
    FinalizerQueue& q = Finalizers();
    std::unique_lock<std::mutex> lock(q.mutex);
    q.idle.wait(lock, [&] { return q.pending.empty() && !q.running; });
}

void GCCollectAndFinalize()
{
    GCCollect();
    GCWaitForPendingFinalizers();
    GCCollect();
}

size_t GCFinalizedCount()
{
    FinalizerQueue& q = Finalizers();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.finalized;
}

// ---------------------------------------------------------------------------
// Collector: mark from the roots through declared reference slots, then sweep.

namespace {

constexpr uintptr_t kMarkBit = 1;

class Marker {
public:
    void Mark(Object* obj)
    {
        if (!obj || (obj->lockWord & kMarkBit))
            return;
        obj->lockWord |= kMarkBit;
        m_Stack.push_back(obj);
    }
    void MarkValueData(const Class* valueClass, const void* data)
    {
        for (int32_t off : valueClass->referenceOffsets)
            Mark(*reinterpret_cast<Object* const*>(static_cast<const char*>(data) + off - kObjectHeaderSize));
    }
    void Drain()
    {
        while (!m_Stack.empty()) {
            Object* obj = m_Stack.back();
            m_Stack.pop_back();
            const Class* k = obj->klass;
            if (k->rank > 0) {
                auto* a = static_cast<Array*>(obj);
                const Class* e = k->elementClass;
                char* elements = static_cast<char*>(ArrayElements(a));
                if (!e->valueType) {
                    for (uintptr_t i = 0; i < a->maxLength; ++i)
                        Mark(reinterpret_cast<Object**>(elements)[i]);
                } else if (!e->referenceOffsets.empty()) {
                    for (uintptr_t i = 0; i < a->maxLength; ++i)
                        MarkValueData(e, elements + i * static_cast<size_t>(k->elementSize));
                }
                continue;
            }
            for (int32_t off : k->referenceOffsets)
                Mark(*reinterpret_cast<Object**>(reinterpret_cast<char*>(obj) + off));
        }
    }

private:
    std::vector<Object*> m_Stack;
};

void MarkFrame(Marker& marker, const Frame& frame)
{
    const Method* m = frame.method;
    if (frame.self) {
        if (m->klass && m->klass->valueType)
            marker.MarkValueData(m->klass, frame.self);
        else
            marker.Mark(static_cast<Object*>(frame.self));
    }
    if (!frame.args)
        return;
    for (size_t i = 0; i < m->params.size(); ++i) {
        const Type& t = m->params[i];
        void* arg = frame.args[i];
        if (!arg)
            continue;
        Type byValue = t;
        byValue.byRef = false;
        if (TypeIsReference(byValue)) {
            marker.Mark(t.byRef ? *static_cast<Object**>(arg) : static_cast<Object*>(arg));
        } else if (t.klass && t.klass->valueType && !t.klass->referenceOffsets.empty()) {
            marker.MarkValueData(t.klass, arg);
        }
    }
}

} // namespace

void GCCollect()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Marker marker;
    for (const HandleEntry& h : s.handles)
        if (h.kind == kHandleNormal || h.kind == kHandlePinned)
            marker.Mark(h.target);
    for (auto& k : s.classes) {
        marker.Mark(k->typeObject);
        for (void* slot : k->staticReferenceSlots)
            marker.Mark(*static_cast<Object**>(slot));
    }
    for (ThreadState* t : s.threads)
        for (const Frame* f = t->top; f != nullptr; f = f->caller)
            MarkFrame(marker, *f);
    {
        FinalizerQueue& q = Finalizers();
        std::lock_guard<std::mutex> lock(q.mutex);
        for (Object* obj : q.pending)
            marker.Mark(obj);
    }
    marker.Drain();

    // Short weak handles let go before finalisers run; unreachable objects
    // with a finaliser not yet run come back to life (with what they reach)
    // until it has; long weak handles keep following them.
    for (HandleEntry& h : s.handles)
        if (h.kind == kHandleWeak && h.target && !(h.target->lockWord & kMarkBit))
            h.target = nullptr;
    std::vector<Object*> toFinalize;
    for (Object* obj : s.objects)
        if (!(obj->lockWord & (kMarkBit | kFinalizedBit)) && obj->klass->finalizer != nullptr)
            toFinalize.push_back(obj);
    for (Object* obj : toFinalize) {
        obj->lockWord |= kFinalizedBit;
        marker.Mark(obj);
    }
    marker.Drain();
    for (HandleEntry& h : s.handles)
        if (h.kind == kHandleWeakTrack && h.target && !(h.target->lockWord & kMarkBit))
            h.target = nullptr;
    size_t kept = 0;
    for (Object* obj : s.objects) {
        if (obj->lockWord & kMarkBit) {
            obj->lockWord &= ~kMarkBit;
            s.objects[kept++] = obj;
        } else {
            std::free(obj);
        }
    }
    s.objects.resize(kept);
    ++s.collections;
    QueueForFinalization(toFinalize);
}

// ---------------------------------------------------------------------------
// Liveness passes: a walk of their own that leaves the collector's marks alone.

struct LivenessState {
    Class* filter;
    int maxCount;
    LivenessReportFunction report;
    void* userData;
    LivenessWorldFunction onWorldStart;
    std::unordered_set<Object*> visited;
    std::vector<Object*> batch;

    void Flush()
    {
        if (!batch.empty() && report)
            report(batch.data(), static_cast<int>(batch.size()), userData);
        batch.clear();
    }
    void Walk(Object* root)
    {
        std::vector<Object*> stack;
        auto push = [&](Object* o) {
            if (o && visited.insert(o).second)
                stack.push_back(o);
        };
        push(root);
        while (!stack.empty()) {
            Object* obj = stack.back();
            stack.pop_back();
            const Class* k = obj->klass;
            if (!filter || ClassIsSubclassOf(k, filter, true)) {
                batch.push_back(obj);
                if (maxCount > 0 && static_cast<int>(batch.size()) >= maxCount)
                    Flush();
            }
            if (k->rank > 0) {
                auto* a = static_cast<Array*>(obj);
                char* elements = static_cast<char*>(ArrayElements(a));
                const Class* e = k->elementClass;
                for (uintptr_t i = 0; i < a->maxLength; ++i) {
                    if (!e->valueType)
                        push(reinterpret_cast<Object**>(elements)[i]);
                    else
                        for (int32_t off : e->referenceOffsets)
                            push(*reinterpret_cast<Object**>(elements + i * static_cast<size_t>(k->elementSize) + off - kObjectHeaderSize));
                }
                continue;
            }
            for (int32_t off : k->referenceOffsets)
                push(*reinterpret_cast<Object**>(reinterpret_cast<char*>(obj) + off));
        }
    }
};

LivenessState* LivenessBegin(Class* filter, int maxCount, LivenessReportFunction report, void* userData,
                             LivenessWorldFunction onWorldStop, LivenessWorldFunction onWorldStart)
{
    if (onWorldStop)
        onWorldStop();
    GetState().mutex.lock();
    return new LivenessState{filter, maxCount, report, userData, onWorldStart, {}, {}};
}

void LivenessFromRoot(Object* root, LivenessState* state)
{
    state->Walk(root);
}

void LivenessFromStatics(LivenessState* state)
{
    for (auto& k : GetState().classes)
        for (void* slot : k->staticReferenceSlots)
            state->Walk(*static_cast<Object**>(slot));
}

void LivenessEnd(LivenessState* state)
{
    state->Flush();
    LivenessWorldFunction onWorldStart = state->onWorldStart;
    delete state;
    GetState().mutex.unlock();
    if (onWorldStart)
        onWorldStart();
}

bool GCIsIncremental()
{
    return GetState().incremental;
}

void GCSetIncremental(bool incremental)
{
    GetState().incremental = incremental;
}

int64_t GCGetTimeSlice()
{
    return GetState().timeSlice;
}

void GCSetTimeSlice(int64_t nanoseconds)
{
    GetState().timeSlice = nanoseconds;
}

bool GCCollectALittle()
{
    // One step completes a whole collection: the heap is small and the step
    // runs only where the engine asks for it.
    GCCollect();
    return false;
}

size_t GCLiveObjectCount()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.objects.size();
}

size_t GCCollectionCount()
{
    return GetState().collections;
}

} // namespace scriptruntime
