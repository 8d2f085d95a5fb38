#pragma once
// Delayed calls: a callback bound to an object by instance id, due at a time
// on one of the engine clocks, run by the update passes whose mode matches.
// An entry whose object has been destroyed is discarded without running.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"

typedef int (*DelayedCall)(Object* object, void* userData);
typedef void (*CleanupUserData)(void* userData);
typedef bool (*ShouldCancelCall)(void* userData, void* cancelData);

// Mode bits.
enum
{
    kDelayedCallFixedTime = 1 << 0,
    kDelayedCallDynamicTime = 1 << 1,
    kDelayedCallPassUpdate = 1 << 2,
    kDelayedCallNotBeforeNextFrame = 1 << 3,
    kDelayedCallPassLate = 1 << 5,
    kDelayedCallRunOnClearAll = 1 << 6,
    kDelayedCallDestroyMode = 0x43,
};

// The clocks the delayed calls read: the time manager (manager slot 7) unless
// another source is installed (tests install a manual clock).
class IDelayedCallTimeSource
{
public:
    virtual ~IDelayedCallTimeSource() = default;
    virtual double GetFixedTime() const = 0;
    virtual double GetDynamicTime() const = 0;
    virtual double GetCurTime() const = 0;
    virtual int GetFrameCount() const = 0;
};
void SetDelayedCallTimeSource(IDelayedCallTimeSource* source);
IDelayedCallTimeSource* GetDelayedCallTimeSource();

// Destroys an object after the destroy checks (the game-object utilities set it;
// without it DestroyObjectDelayed falls back to Object::Delete).
void SetDestroyObjectCheckedFunction(void (*destroy)(Object* object, bool flag));

class DelayedCallManager : public GlobalGameManager
{
    REGISTER_CLASS(DelayedCallManager);

public:
    DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void MainThreadCleanup() override;
    virtual void Update(int modeMask);

    void CallDelayed(DelayedCall callback, int32_t objectID, void* userData, CleanupUserData cleanup, int mode, float delay,
                     float repeatRate);
    void CancelCallDelayed(int32_t objectID, DelayedCall callback, ShouldCancelCall match, void* matchData);
    void CancelAllCallDelayed(int32_t objectID, DelayedCall a, DelayedCall b);
    bool HasDelayedCall(int32_t objectID, DelayedCall callback, ShouldCancelCall match, void* matchData) const;
    void ClearAll();
    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct Callback
    {
        double time;
        int notBeforeFrame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall call;
        CleanupUserData cleanup;
        int32_t objectID;
        int mode;
        int addedInPass;
    };
    typedef std::multimap<double, Callback> Container;

    void Erase(Container::iterator it);

    Container m_Calls;
    Container::iterator m_NextIterator;
    int m_PassCounter;
};

DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

void CallDelayed(DelayedCall callback, int32_t objectID, void* userData, CleanupUserData cleanup, int mode, float delay,
                 float repeatRate);
void DestroyObjectDelayed(Object* object, float delay);
