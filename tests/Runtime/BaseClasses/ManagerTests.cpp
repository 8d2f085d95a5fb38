#include <gtest/gtest.h>

#include <cstring>

#include "FakePersistentManager.h"
#include "ObjectModelTestSupport.h"
#include "RecordingTransfer.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "TestClasses.h"

namespace
{
class ManagerTest : public ObjectModelTest
{
};

TEST_F(ManagerTest, ContextClassesAreLookedUpByName)
{
    const ManagerContext& ctx = GetManagerContext();
    EXPECT_EQ(ctx.m_ManagerTypes[kTagManager], TagManager::GetTypeStatic());
    EXPECT_EQ(ctx.m_ManagerTypes[kInputManager], InputManager::GetTypeStatic());
    EXPECT_EQ(ctx.m_ManagerTypes[kAudioManager], nullptr) << "not registered in this binary";
    EXPECT_STREQ(ManagerContext::GetSlotClassName(kNavMeshSettings), "NavMeshSettings");
}

TEST_F(ManagerTest, DeletingAManagerClearsEverySlotHoldingIt)
{
    TagManager* tags = Object::Produce<TagManager>();
    SetManagerInContext(kTagManager, tags);
    SetManagerInContext(kAudioManager, tags);
    EXPECT_TRUE(IsManagerInContext(kTagManager));
    EXPECT_EQ(&GetTagManager(), tags);
    EXPECT_STREQ(tags->GetName(), "TagManager");
    Object::Delete(tags);
    EXPECT_FALSE(IsManagerInContext(kTagManager));
    EXPECT_FALSE(IsManagerInContext(kAudioManager));
    EXPECT_EQ(GetManagerPtrFromContext(99), nullptr);
}

TEST_F(ManagerTest, LoadingGlobalManagersChecksTheSlotClass)
{
    ScopedPersistentManager pm;
    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    TagManager* wrong = Object::Produce<TagManager>();
    pm.fake.pathIDs[{"globalgamemanagers", 1}] = settings->GetInstanceID();
    pm.fake.pathIDs[{"globalgamemanagers", 2}] = wrong->GetInstanceID();
    EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"),
              "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.");
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettings), settings);
    // Accessors cast the slot's object unchecked: another class is never stored.
    EXPECT_EQ(GetManagerPtrFromContext(kInputManager), nullptr);

    EXPECT_EQ(LoadGlobalManagersAndPreloadData("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(GetManagerPtrFromContext(kAudioManager), nullptr) << "slot without a registered class is skipped";
    Object::Delete(settings);
    Object::Delete(wrong);
    EXPECT_FALSE(IsManagerInContext(kPlayerSettings));
}

class TagManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        tags = Object::Produce<TagManager>();
        CapturedLog().clear();
    }
    void TearDown() override { Object::Delete(tags); }
    TagManager* tags = nullptr;
};

TEST_F(TagManagerTest, BuiltInTagsAndLayers)
{
    EXPECT_EQ(tags->StringToTag("Player"), 6);
    EXPECT_EQ(tags->StringToTag("MainCamera"), 5);
    EXPECT_EQ(tags->StringToTag("Nope"), -1);
    EXPECT_EQ(tags->TagToString(4), "");
    EXPECT_EQ(tags->TagToString(7), "GameController");
    EXPECT_EQ(tags->NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(tags->LayerToName(3), "");
    EXPECT_EQ(tags->LayerToName(5), "UI");
    EXPECT_EQ(tags->LayerToName(32), "");
    EXPECT_EQ(CountLog("Layer index out of bounds"), 1);

    tags->RegisterTag(6, "Other");
    EXPECT_EQ(CountLog("Default GameObject Tag for name: Other already registered"), 1);
    tags->RegisterTag(9, "Player");
    EXPECT_EQ(CountLog("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(tags->StringToTag("Player"), 6) << "first registration stays";
    tags->RegisterLayer(5, "Renamed");
    EXPECT_EQ(CountLog("Default GameObject BitMask for name: Renamed already registered"), 1);
    EXPECT_EQ(tags->LayerToName(5), "UI");
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToDefault)
{
    auto& layers = tags->GetSortingLayers();
    layers.clear();
    SortingLayerEntry a, def, b;
    a.name = "A";
    a.uniqueID = 7;
    def.name = "Default";
    b.name = "B";
    b.uniqueID = 9;
    layers.push_back(a);
    layers.push_back(def);
    layers.push_back(b);
    tags->UpdateDefaultSortingLayerIndex();
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(7), -1);
    EXPECT_EQ(tags->GetSortingLayerName(1), "B");
    EXPECT_EQ(tags->GetSortingLayerName(2), "<unknown layer>");
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromValue(-1), 7u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromValue(5), 0u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName("B"), 9u);
    EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName(""), 0u);
    EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(9));
    EXPECT_FALSE(tags->IsSortingLayerUniqueIDValid(10));

    layers.erase(layers.begin() + 1);
    tags->EnsureDefaultSortingLayer();
    EXPECT_EQ(layers[0].name, "Default");
    EXPECT_EQ(layers[0].uniqueID, 0u);
}

TEST_F(TagManagerTest, ReadAndWriteRoundTrip)
{
    tags->RegisterTag(20000, "Enemy");
    tags->RegisterTag(20001, "Pickup");
    tags->RegisterLayer(8, "Water8");
    TestStreamWriter w;
    tags->Transfer(w);
    std::vector<FieldRecord> top = w.FieldsAtDepth(0);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "tags");
    EXPECT_EQ(top[1].name, "layers");
    EXPECT_EQ(top[2].name, "m_SortingLayers");
    EXPECT_EQ(w.version, 2);

    TagManager* other = Object::Produce<TagManager>();
    TestStreamReader r(w.bytes);
    other->Transfer(r);
    EXPECT_EQ(other->StringToTag("Enemy"), 20000);
    EXPECT_EQ(other->StringToTag("Pickup"), 20001);
    EXPECT_EQ(other->NameToLayer("Water8"), 8);
    EXPECT_EQ(other->LayerToName(5), "UI") << "layers below 8 are never taken from data";
    TestStreamWriter w2;
    other->Transfer(w2);
    EXPECT_EQ(w2.bytes, w.bytes);
    Object::Delete(other);
}
} // namespace

namespace
{
TEST_F(TagManagerTest, VersionOneLayerFieldsAndWriterFlag)
{
    // version 1: "tags", then 32 named layer fields, then the sorting layers
    TestStreamWriter w;
    dynamic_array<core::string> tagNames;
    tagNames.push_back(core::string("Enemy"));
    tagNames.push_back(core::string(""));
    w.Transfer(tagNames, "tags");
    for (int i = 0; i < 32; ++i)
    {
        core::string name(i == 5 ? "Renamed" : i == 9 ? "Nine" : "");
        w.Transfer(name, "layer");
    }
    dynamic_array<SortingLayerEntry> none;
    w.Transfer(none, "m_SortingLayers");

    TestStreamReader r(w.bytes, 0, 1);
    tags->Transfer(r);
    EXPECT_EQ(tags->NameToLayer("Nine"), 9);
    EXPECT_EQ(tags->LayerToName(5), "UI");
    EXPECT_EQ(tags->StringToTag("Enemy"), 20000);
    EXPECT_EQ(tags->GetSortingLayers().size(), 1u) << "Default is put back";

    TestStreamWriter all, skipEmpty(1);
    tags->Transfer(all);
    tags->Transfer(skipEmpty);
    uint32_t allCount, skipCount;
    std::memcpy(&allCount, all.bytes.data(), 4);
    std::memcpy(&skipCount, skipEmpty.bytes.data(), 4);
    EXPECT_EQ(allCount, 2u);
    EXPECT_EQ(skipCount, 1u) << "writer flag bit 0 leaves empty tag names out";
}
} // namespace
