#include <gtest/gtest.h>

#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Misc/WindManager.h"

TEST(WindManager, OneInstancePublishedWhileTheRuntimeRuns)
{
    DestroyWindManagerInstance();
    EXPECT_EQ(GetWindManagerInstance(), nullptr);
    DestroyWindManagerInstance();    // nothing to free
    EXPECT_EQ(GetIWind(), nullptr);

    CreateWindManagerInstance();
    WindManager* first = GetWindManagerInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetIWind(), static_cast<IWind*>(first));
    SetIWind(nullptr);
    CreateWindManagerInstance();    // exists: no new instance, no second publication
    EXPECT_EQ(GetWindManagerInstance(), first);
    EXPECT_EQ(GetIWind(), nullptr);
    SetIWind(first);

    WindZoneListNode& head = first->GetWindZones();
    EXPECT_EQ(head.next, &head);
    WindZoneListNode a, b;
    first->AddZone(a);
    first->AddZone(b);
    DestroyWindManagerInstance();
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(a.previous, nullptr);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(GetWindManagerInstance(), nullptr);
    EXPECT_EQ(GetIWind(), nullptr);

    CreateWindManagerInstance();
    EXPECT_NE(GetIWind(), nullptr);
    EXPECT_EQ(GetIWind(), static_cast<IWind*>(GetWindManagerInstance()));
    DestroyWindManagerInstance();
}
