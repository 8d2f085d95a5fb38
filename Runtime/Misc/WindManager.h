#pragma once
// The engine's one wind manager: the process-wide IWind while the engine
// runtime runs. Created by the runtime start among the order-0 statics and
// destroyed by the runtime stop. Wind zones link themselves into its list;
// nothing in the player creates zones, so the list stays empty.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/NonCopyable.h"

class GameObject;
class WindZone;

// Node of the intrusive zone list; owned by its zone.
struct WindZoneListNode
{
    WindZoneListNode* previous = nullptr;
    WindZoneListNode* next = nullptr;
    WindZone* zone = nullptr;
};

struct WindForce
{
    Vector3f direction;
    float strength;
};

class IWind : public NonCopyable
{
public:
    // The wind of all zones at a point and time.
    virtual Vector3f ComputeWindForce(const Vector3f& position, float time) = 0;
    // The combined direction and strength of the zones of one kind.
    virtual WindForce GetCombinedWind(int zoneMode) = 0;
    // The list of zones (its head).
    virtual WindZoneListNode& GetWindZones() = 0;
    // The wind zone component of a game object, or null.
    virtual WindZone* GetWindZone(GameObject& gameObject) = 0;

protected:
    ~IWind() = default;
};

class WindManager final : public IWind
{
public:
    WindManager();
    ~WindManager();

    Vector3f ComputeWindForce(const Vector3f& position, float time) override;
    WindForce GetCombinedWind(int zoneMode) override;
    WindZoneListNode& GetWindZones() override { return m_Zones; }
    WindZone* GetWindZone(GameObject& gameObject) override;

    // Links a node after the head (zones do this when they are enabled).
    void AddZone(WindZoneListNode& node);

private:
    WindZoneListNode m_Zones;
};

// The instance while the engine runtime runs; null before and after.
WindManager* GetWindManagerInstance();
// The runtime-list steps (tests call them directly).
void CreateWindManagerInstance();
void DestroyWindManagerInstance();
