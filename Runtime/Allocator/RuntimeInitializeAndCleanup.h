#pragma once
// Ordered start-up and shutdown work. Modules declare static records pairing an
// initialize step with a cleanup step and an order; the records link into one
// process-wide list during static initialisation. Engine start-up runs the
// initialize steps by ascending order, shutdown the cleanup steps in reverse.
#include <cstdint>

typedef void (*RuntimeInitializeAndCleanupFunction)(void* userData);

struct RuntimeInitializeAndCleanup
{
    int32_t order = 0;
    bool initialized = false;
    RuntimeInitializeAndCleanupFunction initialize = nullptr;
    RuntimeInitializeAndCleanupFunction cleanup = nullptr;
    void* userData = nullptr;
    RuntimeInitializeAndCleanup* next = nullptr;
    RuntimeInitializeAndCleanup* previous = nullptr;
};

void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeAndCleanup* record,
                                         RuntimeInitializeAndCleanupFunction initialize,
                                         RuntimeInitializeAndCleanupFunction cleanup, int32_t order, void* userData);
void UnregisterRuntimeInitializeAndCleanup(RuntimeInitializeAndCleanup* record);

// Runs every initialize step not yet run, by ascending order (equal orders by
// record address).
void ExecuteInitializations();
// Runs the cleanup step of every initialized record, in the reverse order.
void ExecuteCleanup();

// A static record declared in one line:
//   static RuntimeInitializeAndCleanupHandle s_Record(Init, Cleanup, -2);
class RuntimeInitializeAndCleanupHandle
{
public:
    RuntimeInitializeAndCleanupHandle(RuntimeInitializeAndCleanupFunction initialize,
                                      RuntimeInitializeAndCleanupFunction cleanup, int32_t order = 0,
                                      void* userData = nullptr)
    {
        RegisterRuntimeInitializeAndCleanup(&m_Record, initialize, cleanup, order, userData);
    }
    ~RuntimeInitializeAndCleanupHandle() { UnregisterRuntimeInitializeAndCleanup(&m_Record); }
    RuntimeInitializeAndCleanupHandle(const RuntimeInitializeAndCleanupHandle&) = delete;
    RuntimeInitializeAndCleanupHandle& operator=(const RuntimeInitializeAndCleanupHandle&) = delete;
    bool IsInitialized() const { return m_Record.initialized; }

private:
    RuntimeInitializeAndCleanup m_Record;
};
