#include "Runtime/BaseClasses/EventManager.h"

#include <new>

#include "Runtime/Utilities/RuntimeStatic.h"

static RuntimeStatic<EventManager, false> s_EventManager(kMemManager);

EventManager& EventManager::Get()
{
    return *s_EventManager;
}

EventManager::EventManager() : m_Pool(kMemManager, "EventManager", sizeof(EventEntry), 4096)
{
}

EventEntry* EventManager::AllocateEntry(ObjectEventCallback callback, void* userData)
{
    void* mem;
    {
        Mutex::AutoLock lock(m_PoolMutex);
        mem = m_Pool.Allocate();
    }
    EventEntry* e = new (mem) EventEntry;
    e->userData = userData;
    e->next = nullptr;
    e->callback = callback;
    e->refCount.store(1);
    m_Live.fetch_add(1);
    return e;
}

void EventManager::Release(EventEntry* entry)
{
    if (entry->refCount.fetch_sub(1) - 1 == 0)
    {
        entry->~EventEntry();
        Mutex::AutoLock lock(m_PoolMutex);
        m_Pool.Deallocate(entry);
        m_Live.fetch_sub(1);
    }
}

void EventManager::FreeList(EventEntry* first)
{
    EventManager& m = Get();
    while (first != nullptr)
    {
        EventEntry* next = first->next;
        m.Release(first);
        first = next;
    }
}

void Object::AddEvent(Object* obj, ObjectEventCallback callback, void* userData)
{
    EventEntry* e = EventManager::Get().AllocateEntry(callback, userData);
    e->next = obj->m_EventIndex;
    obj->m_EventIndex = e;
}

void Object::RemoveEvent(Object* obj, ObjectEventCallback callback, void* userData)
{
    EventEntry** link = &obj->m_EventIndex;
    for (EventEntry* e = *link; e != nullptr; link = &e->next, e = e->next)
    {
        if (e->callback == callback && e->userData == userData)
        {
            *link = e->next;
            EventManager::Get().Release(e);
            return;
        }
    }
}

bool Object::HasEvent(const Object* obj, ObjectEventCallback callback, void* userData)
{
    for (EventEntry* e = obj->m_EventIndex; e != nullptr; e = e->next)
        if (e->callback == callback && e->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(Object* obj, int eventCode)
{
    EventEntry* list = obj->m_EventIndex;
    if (list == nullptr)
        return;
    for (EventEntry* e = list; e != nullptr; e = e->next)
        e->refCount.fetch_add(1);
    EventManager& m = EventManager::Get();
    for (EventEntry* e = list; e != nullptr;)
    {
        // An entry removed during the walk has dropped back to one reference.
        if (e->refCount.load() > 1)
            e->callback(e->userData, obj, eventCode);
        EventEntry* next = e->next;
        m.Release(e);
        e = next;
    }
}
