#include <gtest/gtest.h>

#include "ObjectModelTestSupport.h"
#include "RecordingTransfer.h"
#include "TestClasses.h"

namespace
{
class TransferTest : public ObjectModelTest
{
};

int32_t ReadInt32(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(TransferTest, GameObjectDeclaresItsFieldsInOrder)
{
    GameObject* go = MakeGameObject("Cube1", {Animator::GetTypeStatic()});
    go->SetLayer(5);
    go->SetTag(7);
    TestStreamWriter w;
    go->Transfer(w);
    EXPECT_EQ(w.version, 6);
    const std::vector<FieldRecord> top = w.FieldsAtDepth(0);
    struct Expected
    {
        const char* name;
        const char* type;
        int flags;
    } expected[] = {{"m_Component", "vector", 0x10000041}, {"m_Layer", "unsigned int", 0}, {"m_Name", "string", 0},
                    {"m_Tag", "UInt16", 0},                {"m_IsActive", "bool", 0}};
    ASSERT_EQ(top.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(top[i].name, expected[i].name);
        EXPECT_EQ(top[i].type, expected[i].type);
        EXPECT_EQ(top[i].metaFlags, expected[i].flags);
    }
    const std::vector<FieldRecord> pair = w.FieldsAtDepth(1);
    EXPECT_EQ(pair[0].name, "data");
    EXPECT_EQ(pair[0].type, "ComponentPair");
    const std::vector<FieldRecord> ref = w.FieldsAtDepth(2);
    EXPECT_EQ(ref[0].name, "component");
    EXPECT_EQ(ref[0].type, "PPtr<Component>");

    // count, 2 x (file id, path id), layer, name (4 + 5 + 3), tag, active
    EXPECT_EQ(w.bytes.size(), 4u + 2 * 12 + 4 + 12 + 2 + 1);
    EXPECT_EQ(ReadInt32(w.bytes, 0), 2);
    EXPECT_EQ(ReadInt32(w.bytes, 4), go->GetComponentAtIndex(0)->GetInstanceID()) << "run-time id written as the file id";
    EXPECT_EQ(ReadInt32(w.bytes, 8), 0);
    EXPECT_EQ(ReadInt32(w.bytes, 28), 5);
    EXPECT_EQ(ReadInt32(w.bytes, 32), 5);
    DestroyGameObjectTree(go);
}

TEST_F(TransferTest, GameObjectRoundTripAndTypeCheckedReferences)
{
    GameObject* go = MakeGameObject("Source", {Animator::GetTypeStatic()});
    TestStreamWriter w;
    go->Transfer(w);
    // make the second reference name a game object: reading drops it
    GameObject* imposter = Object::Produce<GameObject>();
    const int32_t imposterID = imposter->GetInstanceID();
    std::memcpy(w.bytes.data() + 16, &imposterID, 4);

    GameObject* copy = Object::Produce<GameObject>();
    TestStreamReader r(w.bytes);
    copy->Transfer(r);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentAtIndex(0), go->GetComponentAtIndex(0));
    EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(0), Transform::GetTypeStatic()->runtimeTypeIndex);
    EXPECT_EQ(copy->GetComponentAtIndex(1), nullptr);
    EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(1), 0u);
    copy->GetComponentContainerInternal().clear();
    Object::Delete(copy);
    Object::Delete(imposter);
    DestroyGameObjectTree(go);
}

TEST_F(TransferTest, LinksAreLeftOutUnderTheIgnoreFlag)
{
    GameObject* go = MakeGameObject("NoLinks", {Animator::GetTypeStatic()});
    TestStreamWriter w(kIgnoreGameObjectComponentLinks);
    go->Transfer(w);
    EXPECT_EQ(w.FieldsAtDepth(0).front().name, "m_Layer");
    TestStreamWriter cw(kIgnoreGameObjectComponentLinks);
    go->GetComponentAtIndex(1)->Transfer(cw);
    EXPECT_TRUE(cw.fields.empty());

    TestStreamReader r(w.bytes, kIgnoreGameObjectComponentLinks);
    go->Transfer(r);
    EXPECT_EQ(go->GetComponentCount(), 2u) << "reading leaves the component list alone";

    TestStreamWriter linked;
    go->GetComponentAtIndex(1)->Transfer(linked);
    ASSERT_FALSE(linked.fields.empty());
    EXPECT_EQ(linked.fields[0].name, "m_GameObject");
    EXPECT_EQ(linked.fields[0].type, "PPtr<GameObject>");
    EXPECT_EQ(linked.fields[0].metaFlags, 0x41);
    DestroyGameObjectTree(go);
}

TEST_F(TransferTest, OldPairListReadsLikeComponentPairs)
{
    GameObject* go = MakeGameObject("Old", {Animator::GetTypeStatic()});
    // version 4 form: (class id, reference) pairs
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes](int32_t v) { bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    put32(2);
    for (size_t i = 0; i < 2; ++i)
    {
        put32(12345); // ignored class id
        put32(go->GetComponentAtIndex(i)->GetInstanceID());
        put32(0);
        put32(0);
    }
    put32(0);                                        // layer
    put32(3);                                        // name
    bytes.insert(bytes.end(), {'O', 'l', 'd', 0});   // + padding
    bytes.insert(bytes.end(), {0, 0, 1});            // tag, active
    GameObject* copy = Object::Produce<GameObject>();
    TestStreamReader r(bytes, 0, 4);
    copy->Transfer(r);
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(copy->GetComponentAtIndex(i), go->GetComponentAtIndex(i));
        EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(i), go->GetComponentTypeIndexAtIndex(i));
    }
    copy->GetComponentContainerInternal().clear();
    Object::Delete(copy);
    DestroyGameObjectTree(go);
}

TEST_F(TransferTest, NamedObjectName)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->SetName("Cube");
    TestStreamWriter w;
    mesh->Transfer(w);
    ASSERT_EQ(w.fields.size(), 1u);
    EXPECT_EQ(w.fields[0].name, "m_Name");
    EXPECT_EQ(w.fields[0].metaFlags, 0x80001);
    EXPECT_EQ(w.bytes.size(), 8u);
    Mesh* other = Object::Produce<Mesh>();
    TestStreamReader r(w.bytes);
    other->Transfer(r);
    EXPECT_STREQ(other->GetName(), "Cube");
    Object::Delete(mesh);
    Object::Delete(other);
}
} // namespace
