#pragma once
// A counting semaphore created with count 0.
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Wakes one waiter, or lets the next wait pass.
    void Signal();
    // Waits until signalled; a negative timeout (milliseconds) waits without
    // limit. True when signalled, false on timeout.
    bool WaitForSignal(int timeoutMs = -1);

private:
    sem_t m_Semaphore;
};
