#include "Runtime/Misc/WindManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Order 0: among the order-0 statics, after every negative order.
RuntimeStatic<WindManager> s_WindManager(kMemWind);
} // namespace

WindManager::WindManager()
{
    m_Zones.previous = &m_Zones;
    m_Zones.next = &m_Zones;
    SetIWind(this);
}

WindManager::~WindManager()
{
    // Nodes belong to their zones: unlink them, free none.
    WindZoneListNode* node = m_Zones.next;
    while (node != nullptr && node != &m_Zones)
    {
        WindZoneListNode* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Zones.previous = &m_Zones;
    m_Zones.next = &m_Zones;
    // Nothing may ask for the wind after the runtime stop; a null answer is
    // safer than a freed instance.
    if (GetIWind() == this)
        SetIWind(nullptr);
}

void WindManager::AddZone(WindZoneListNode& node)
{
    node.previous = &m_Zones;
    node.next = m_Zones.next;
    m_Zones.next->previous = &node;
    m_Zones.next = &node;
}

Vector3f WindManager::ComputeWindForce(const Vector3f&, float)
{
    // No zone computes wind in the player.
    return Vector3f(0.0f, 0.0f, 0.0f);
}

WindForce WindManager::GetCombinedWind(int)
{
    return WindForce{ Vector3f(0.0f, 0.0f, 0.0f), 0.0f };
}

WindZone* WindManager::GetWindZone(GameObject&)
{
    return nullptr;
}

WindManager* GetWindManagerInstance()
{
    return s_WindManager.GetPointer();
}

void CreateWindManagerInstance()
{
    s_WindManager.EnsureInitialized();
}

void DestroyWindManagerInstance()
{
    s_WindManager.Destroy();
}
