#include "TransformTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformScripting.h"

namespace
{
struct ScriptException
{
    std::string message;
};
} // namespace

TEST_F(TransformTest, CheckConsistencyRepairsPlacement)
{
    struct Case
    {
        Quaternionf in;
        Quaternionf out;
    } rotations[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 0, 0, 1.000005f}, {0, 0, 0, 1.000005f}},
    };
    Transform* t = Object::Produce<Transform>();
    for (const Case& c : rotations)
    {
        t->SetSerializedPlacement(Vector3f(std::nanf(""), 1, std::numeric_limits<float>::infinity()), c.in, Vector3f(1, 1, 1));
        t->CheckConsistency();
        EXPECT_EQ(t->GetSerializedLocalRotation(), c.out);
        EXPECT_EQ(t->GetSerializedLocalPosition(), Vector3f(0, 1, 0));
    }
    Object::Delete(t);
}

TEST_F(TransformTest, CheckConsistencyRepairsChildLinks)
{
    Transform* parent = Object::Produce<Transform>();
    Transform* child = Object::Produce<Transform>();
    Transform* stranger = Object::Produce<Transform>();
    Transform* other = Object::Produce<Transform>();
    child->SetParentInternal(parent);
    stranger->SetParentInternal(other);
    auto& children = parent->GetChildrenInternal();
    children.push_back(child);
    children.push_back(nullptr);
    children.push_back(child);
    children.push_back(stranger);
    parent->CheckConsistency();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child);
    EXPECT_EQ(CountTransformLog("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(CountTransformLog("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"), 1);
    EXPECT_EQ(CountTransformLog("CheckConsistency: Transform child has another parent"), 1);
    // A father that does not list its child gets it back.
    other->CheckConsistency();
    stranger->CheckConsistency();
    EXPECT_EQ(other->GetChildrenInternal().size(), 1u);
    for (Transform* t : {stranger, other, child, parent})
    {
        t->SetParentInternal(nullptr);
        t->GetChildrenInternal().clear();
        Object::Delete(t);
    }
}

// Repairs keep the first link of every child in list order and report in
// list order, however the broken links are interleaved; children checking
// themselves in any order find their links (none added twice), and a missing
// one is added exactly once.
TEST_F(TransformTest, CheckConsistencyRepairsInterleavedLinksInListOrder)
{
    Transform* parent = Object::Produce<Transform>();
    Transform* other = Object::Produce<Transform>();
    std::vector<Transform*> kids;
    for (int i = 0; i < 6; ++i)
    {
        kids.push_back(Object::Produce<Transform>());
        kids.back()->SetParentInternal(i == 5 ? other : parent);
    }
    Transform *a = kids[0], *b = kids[1], *c = kids[2], *d = kids[3], *late = kids[4], *x = kids[5];
    auto& children = parent->GetChildrenInternal();
    for (Transform* t : std::initializer_list<Transform*>{a, b, a, x, nullptr, b, c, a, x, d})
        children.push_back(t);
    parent->CheckConsistency();
    EXPECT_EQ(std::vector<Transform*>(children.begin(), children.end()), (std::vector<Transform*>{a, b, c, d}));
    const std::string repeated =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const std::string stranger = "CheckConsistency: Transform child has another parent";
    std::vector<std::pair<std::string, int32_t>> logged;
    for (const auto& e : TransformLog())
        logged.emplace_back(e.message, e.instanceID);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {repeated, a->GetInstanceID()},
        {repeated, b->GetInstanceID()},
        {stranger, x->GetInstanceID()},
        {"CheckConsistency: Transform child can't be loaded", parent->GetInstanceID()},
        {stranger, x->GetInstanceID()},
    };
    EXPECT_EQ(logged, expected);

    TransformLog().clear();
    for (Transform* t : {d, a, c, b, late, d, late, a})
        t->CheckConsistency();
    EXPECT_EQ(std::vector<Transform*>(children.begin(), children.end()), (std::vector<Transform*>{a, b, c, d, late}));
    EXPECT_TRUE(TransformLog().empty());

    for (Transform* t : kids)
        t->SetParentInternal(nullptr);
    children.clear();
    for (Transform* t : kids)
        Object::Delete(t);
    Object::Delete(other);
    Object::Delete(parent);
}

TEST_F(TransformTest, StreamLayoutWritesTheBlockPlacement)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    child->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalScale(Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*child, bytes, 0);
    // Component part: game object reference (int32 + int64).
    const size_t base = 12;
    ASSERT_EQ(bytes.size(), base + 40 + 4 + 12);
    float floats[10];
    std::memcpy(floats, bytes.data() + base, sizeof floats);
    const float expected[10] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(floats[i], expected[i]) << i;
    int32_t childCount;
    std::memcpy(&childCount, bytes.data() + base + 40, 4);
    EXPECT_EQ(childCount, 0);
    int32_t father;
    std::memcpy(&father, bytes.data() + base + 44, 4);
    EXPECT_EQ(father, parent->GetInstanceID());

    // Reading back into a transform with a block puts the values into the block.
    Transform* copy = MakeTransform("copy");
    dynamic_array<uint8_t> linkless(kMemTempAlloc);
    WriteObjectToVector(*child, linkless, kIgnoreGameObjectComponentLinks);
    EXPECT_EQ(linkless.size(), 40u);
    ReadObjectFromVector(*copy, linkless, kIgnoreGameObjectComponentLinks);
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(GetScaleClass(CompleteFence(*copy)), kScaleNonUniform);
    DestroyTree(copy);
    DestroyTree(parent);
}

TEST_F(TransformTest, TypeTreeDeclaresTheSerializedFields)
{
    Transform* t = MakeTransform("t");
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(*t, 0, tree);
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_LocalRotation.w").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_LocalScale.z").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_Children").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_Father").IsNull());
    TypeTree linkless(kMemTempAlloc);
    GenerateTypeTree(*t, kIgnoreGameObjectComponentLinks, linkless);
    EXPECT_TRUE(FindTypeTreeNodeByPath(linkless.Root(), "m_Father").IsNull());
    DestroyTree(t);
}

// ---------------------------------------------------------------------------
// Script-facing operations.

TEST_F(TransformTest, ScriptChildAccessAndCapacity)
{
    SetTransformScriptExceptionRaiser([](const char* message) { throw ScriptException{message}; });
    Transform* root = MakeTransform("root");
    Transform* a = MakeTransform("a", root);
    for (int i = 0; i < 3; ++i)
        MakeTransform("x", a);
    EXPECT_EQ(TransformScripting::GetChild(*root, 0), a);
    for (int bad : {-1, 1})
    {
        try
        {
            TransformScripting::GetChild(*root, bad);
            ADD_FAILURE() << "no exception for " << bad;
        }
        catch (const ScriptException& e)
        {
            EXPECT_EQ(e.message, "Transform child out of bounds");
        }
    }
    SetTransformScriptExceptionRaiser(nullptr);

    EXPECT_EQ(TransformScripting::GetHierarchyCount(*a), 5);
    TransformScripting::SetHierarchyCapacity(*a, 0);
    EXPECT_EQ(CountTransformLog("Changing desired transform hierarchy capacity (0) to the current transform count (5)"), 1);
    EXPECT_EQ(TransformScripting::GetHierarchyCapacity(*root), 5);
    TransformScripting::SetHierarchyCapacity(*a, 64);
    EXPECT_EQ(TransformScripting::GetHierarchyCapacity(*root), 64);
    DestroyTree(root);
}

TEST_F(TransformTest, ScriptHasChangedFlag)
{
    Transform* t = MakeTransform("t");
    EXPECT_TRUE(TransformScripting::GetHasChanged(*t));
    TransformScripting::SetHasChanged(*t, false);
    EXPECT_FALSE(TransformScripting::GetHasChanged(*t));
    t->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_TRUE(TransformScripting::GetHasChanged(*t));
    // Collections of other systems never clear it.
    RectTransform::UpdateAllRectTransforms();
    EXPECT_TRUE(TransformScripting::GetHasChanged(*t));
    DestroyTree(t);
}

TEST_F(TransformTest, PathLookups)
{
    Transform* root = MakeTransform("root");
    Transform* a = MakeTransform("a", root);
    Transform* b = MakeTransform("b", a);
    Transform* a2 = MakeTransform("a", root);
    Transform* b2 = MakeTransform("b", a2);
    root->GetGameObjectPtr()->Activate();
    a->GetGameObjectPtr()->Activate();
    a2->GetGameObjectPtr()->Activate();
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "a/b", false), b);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "", false), root);
    EXPECT_EQ(FindRelativeTransformWithPath(*b, "..", false), a);
    EXPECT_EQ(FindRelativeTransformWithPath(*b, "../../a", false), a);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "..", false), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "../x", false), nullptr);
    // isActiveOnly skips the inactive first "a" but not an inactive "b".
    a->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "a/b", true), b2);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "a/b", false), b);
    EXPECT_EQ(FindGameObjectByPath("/root/a/b"), b2);
    EXPECT_EQ(FindGameObjectByPath("/a"), nullptr); // "a" is not a root

    EXPECT_EQ(std::string(GetTransformPath(*b).c_str()), "root/a/b");
    EXPECT_EQ(std::string(GetTransformPath(*b, root).c_str()), "a/b");
    EXPECT_EQ(std::string(GetTransformPath(*b, b).c_str()), "");
    core::string path;
    AppendPathSegment(path, core::string("x"));
    AppendPathSegment(path, core::string("y"));
    EXPECT_EQ(std::string(path.c_str()), "x/y");
    DestroyTree(root);
}

TEST_F(TransformTest, DeepPathsStopAtTheRecursionLimit)
{
    Transform* root = MakeTransform("n");
    Transform* t = root;
    std::string path;
    for (int i = 0; i < 2001; ++i)
    {
        t = MakeTransform("n", t);
        path += i ? "/n" : "n";
    }
    EXPECT_EQ(FindRelativeTransformWithPath(*root, path.c_str(), false), nullptr);
    EXPECT_NE(FindRelativeTransformWithPath(*root, "n/n/n", false), nullptr);
    DestroyTree(root);
}

TEST_F(TransformTest, TruncatedOrHostileStreamsDoNotCrash)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*parent, bytes, 0);
    Transform* target = Object::Produce<Transform>();
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        dynamic_array<uint8_t> part(kMemTempAlloc);
        part.assign(bytes.begin(), bytes.begin() + cut);
        ReadObjectFromVector(*target, part, 0);
        target->SetParentInternal(nullptr);
        target->GetChildrenInternal().clear();
    }
    // A child count far beyond the data.
    dynamic_array<uint8_t> hostile(bytes);
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(hostile.data() + 12 + 40, &huge, 4);
    ReadObjectFromVector(*target, hostile, 0);
    EXPECT_LE(target->GetChildrenInternal().size(), 1u);
    target->SetParentInternal(nullptr);
    target->GetChildrenInternal().clear();
    Object::Delete(target);
    (void)child;
    DestroyTree(parent);
}
