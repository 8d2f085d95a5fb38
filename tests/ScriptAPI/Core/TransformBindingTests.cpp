// Script-side QE::Transform and QE::RectTransform over the engine's hierarchy:
// placement and re-parenting, sibling order, path search, space conversion,
// hierarchy capacity, and rectangles under plain and rectangle parents with
// writes inside the tolerance ignored.
#include "ScriptApiTestSupport.h"

#include <cmath>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace
{
void ExpectNear(QE::Vector3 a, QE::Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

std::string Names(QE::Transform* parent)
{
    std::string names;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        names += Utf8(parent->GetChild(i)->get_name());
    return names;
}
} // namespace

TEST_F(ScriptApiTest, ReparentingKeepsTheWorldOrTheLocalPoseAsAsked)
{
    QE::Transform* parent = NewGameObject("parent")->get_transform();
    parent->set_position({10, 0, 0});
    parent->set_localScale({2, 2, 2});
    parent->set_rotation({0, 0.7071068f, 0, 0.7071068f}); // 90 degrees about y
    QE::Transform* kept = NewGameObject("kept")->get_transform();
    QE::Transform* local = NewGameObject("local")->get_transform();
    kept->set_position({1, 2, 3});
    local->set_position({1, 2, 3});

    kept->SetParent(parent, true);
    ExpectNear(kept->get_position(), {1, 2, 3});
    local->SetParent(parent, false);
    ExpectNear(local->get_localPosition(), {1, 2, 3});
    ExpectNear(local->get_position(), parent->TransformPoint({1, 2, 3}));
    ExpectNear(parent->InverseTransformPoint(local->get_position()), {1, 2, 3});
    ExpectNear(parent->TransformVector({1, 0, 0}), {0, 0, -2});
    ExpectNear(parent->TransformDirection({1, 0, 0}), {0, 0, -1});

    EXPECT_TRUE(kept->IsChildOf(parent));
    EXPECT_TRUE(parent->IsChildOf(parent));
    EXPECT_EQ(kept->get_parent(), parent);
    EXPECT_EQ(kept->get_root(), parent);
    // A descendant as parent changes nothing; a destroyed parent means none.
    parent->SetParent(kept, true);
    EXPECT_EQ(parent->get_parent(), nullptr);
    QE::Transform* gone = NewGameObject("gone")->get_transform();
    QueltEngine::Object::DestroyImmediate(gone->get_gameObject());
    kept->SetParent(gone, true);
    EXPECT_EQ(kept->get_parent(), nullptr);
    ExpectNear(kept->get_position(), {1, 2, 3});
    m_Made.push_back(kept->get_gameObject()->GetInstanceID());

    try
    {
        kept->IsChildOf(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const sr::ManagedException& e)
    {
        EXPECT_EQ(e.Get()->klass->name, "ArgumentNullException");
        EXPECT_EQ(Utf8(static_cast<System::ArgumentException*>(e.Get())->_paramName), "parent");
    }
}

TEST_F(ScriptApiTest, SiblingOrderDetachingAndPathSearch)
{
    QE::Transform* parent = NewGameObject("p")->get_transform();
    QE::Transform* a = NewGameObject("a", parent)->get_transform();
    NewGameObject("b", parent);
    NewGameObject("c", parent);
    EXPECT_EQ(Names(parent), "abc");
    a->SetSiblingIndex(-5);
    EXPECT_EQ(Names(parent), "bca");
    parent->GetChild(0)->SetSiblingIndex(1000);
    EXPECT_EQ(Names(parent), "cab");
    a->SetAsFirstSibling();
    EXPECT_EQ(Names(parent), "acb");
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(parent->GetSiblingIndex(), 0) << "a root";

    // Two children named "x"; only the second has a "y": the search backtracks.
    QE::Transform* x1 = NewGameObject("x", parent)->get_transform();
    QE::Transform* x2 = NewGameObject("x", parent)->get_transform();
    QE::Transform* y = NewGameObject("y", x2)->get_transform();
    (void)x1;
    EXPECT_EQ(parent->Find(Text("x/y")), y);
    EXPECT_EQ(parent->Find(Text("")), parent);
    EXPECT_EQ(y->Find(Text("..")), x2);
    EXPECT_EQ(y->Find(Text("../../a")), a);
    EXPECT_EQ(parent->Find(Text("x/z")), nullptr);

    a->get_gameObject()->SetActive(false);
    parent->DetachChildren();
    EXPECT_EQ(parent->get_childCount(), 0);
    for (const char* name : {"a", "c", "b", "x", "x"})
        (void)name;
    // The detached children are roots now; the fixture destroys roots it made.
    for (QueltEngine::Object* o : {static_cast<QueltEngine::Object*>(a), static_cast<QueltEngine::Object*>(x1),
                                  static_cast<QueltEngine::Object*>(x2)})
        m_Made.push_back(static_cast<QE::Transform*>(o)->get_gameObject()->GetInstanceID());
    for (const char* name : {"b", "c"})
        m_Made.push_back(QE::GameObject::Find(Text(name))->GetInstanceID());
}

TEST_F(ScriptApiTest, ChangesAreFlaggedOnlyWhenValuesChangeAndCapacityNeverDropsBelowTheCount)
{
    QE::Transform* t = NewGameObject("flagged")->get_transform();
    for (int i = 0; i < 4; ++i)
        NewGameObject("child", t);
    t->set_localPosition({1, 2, 3});
    t->set_hasChanged(false);
    t->set_localPosition({1, 2, 3});
    EXPECT_FALSE(t->get_hasChanged());
    t->set_localPosition({1, 2, 4});
    EXPECT_TRUE(t->get_hasChanged());

    t->set_rotation({0, 0, 0, 0});
    const QE::Quaternion q = t->get_rotation();
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x + q.y + q.z, 0.0f);
    const QE::Quaternion before = t->get_localRotation();
    t->RotateAroundLocal({0, 0, 0}, 1.0f);
    EXPECT_EQ(t->get_localRotation().w, before.w);

    EXPECT_EQ(t->get_hierarchyCount(), 5);
    t->set_hierarchyCapacity(0);
    EXPECT_EQ(t->get_hierarchyCapacity(), 5);
    EXPECT_EQ(CountLogged("Changing desired transform hierarchy capacity (0) to the current transform count (5)"), 1);
}

TEST_F(ScriptApiTest, RectanglesFollowAnchorsPivotAndSizeAndIgnoreWritesWithinTolerance)
{
    // Layout objects come with a rectangle transform in place of the plain one.
    static const char* const kComponents[] = {"RectTransform", nullptr};
    auto newPanel = [&](const char* name, QE::Transform* parent) {
        ::GameObject* native = CreateGameObjectWithComponents(name, kComponents);
        auto* go = reinterpret_cast<QE::GameObject*>(Scripting::GetOrCreateScriptingWrapper(native));
        if (parent != nullptr)
            go->get_transform()->SetParent(parent, false);
        else
            m_Made.push_back(go->GetInstanceID());
        return static_cast<QE::RectTransform*>(go->get_transform());
    };
    QE::RectTransform* rect = newPanel("panel", nullptr);
    ASSERT_EQ(rect->klass, sr::ClassOf<QE::RectTransform>::Get());
    // Under no rectangle parent the parent rectangle is empty at the origin.
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    rect->set_pivot({0.5f, 0.5f});
    rect->set_sizeDelta({100, 50});
    const QueltEngine::Rect r = rect->get_rect();
    EXPECT_EQ(r.m_XMin, -50);
    EXPECT_EQ(r.m_YMin, -25);
    EXPECT_EQ(r.m_Width, 100);
    EXPECT_EQ(r.m_Height, 50);

    // A child rectangle under a rectangle parent spans the anchored part.
    QE::RectTransform* child = newPanel("child", rect);
    child->set_anchorMin({0, 0});
    child->set_anchorMax({0.5f, 1});
    child->set_sizeDelta({0, 0});
    EXPECT_EQ(child->get_rect().m_Width, 50);
    EXPECT_EQ(child->get_rect().m_Height, 50);

    rect->set_anchoredPosition({1, 1});
    rect->set_hasChanged(false);
    rect->set_anchoredPosition({std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f), 1});
    EXPECT_EQ(rect->get_anchoredPosition().x, 1.0f) << "a few units in the last place are no change";
    EXPECT_FALSE(rect->get_hasChanged());
    rect->set_anchoredPosition({0.0f, 1});
    rect->set_hasChanged(false);
    rect->set_anchoredPosition({-0.0f, 1});
    EXPECT_FALSE(std::signbit(rect->get_anchoredPosition().x));

    // A position written through the transform shows in the anchored position.
    rect->set_localPosition({30, 40, 0});
    EXPECT_EQ(rect->get_anchoredPosition().x, 30);
    EXPECT_EQ(rect->get_anchoredPosition().y, 40);
    EXPECT_EQ(rect->get_anchorMin().x, 0);
    EXPECT_EQ(rect->get_drivenByObject(), nullptr);
    EXPECT_EQ(rect->get_drivenProperties(), 0);
    rect->ForceUpdateRectTransforms();
}

TEST_F(ScriptApiTest, TranslateRotateAndRotateAroundFollowTheirSpaces)
{
    using Space = QE::Transform::Space;
    QE::Transform* t = NewGameObject("mover")->get_transform();
    t->set_rotation(QE::Quaternion::Euler(0, 90, 0));
    t->Translate(QE::Vector3{0, 0, 1});
    QE::Vector3 p = t->get_position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f) << "local forward is world +x after a quarter turn";
    t->Translate(QE::Vector3{0, 0, 1}, Space::World);
    p = t->get_position();
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    t->Translate(QE::Vector3{0, 2, 0}, static_cast<QE::Transform*>(nullptr));
    EXPECT_NEAR(t->get_position().y, 2.0f, 1e-5f) << "a null frame adds the offset as given";

    // From the identity without a parent, self and world turns agree.
    QE::Transform* a = NewGameObject("a")->get_transform();
    QE::Transform* b = NewGameObject("b")->get_transform();
    a->Rotate(0, 90, 0);
    b->Rotate(0, 90, 0, Space::World);
    EXPECT_NEAR(QE::Quaternion::Angle(a->get_rotation(), b->get_rotation()), 0.0f, 0.05f);
    // Afterwards they differ: self turns about the local x, world about the world x.
    a->Rotate(90, 0, 0);
    b->Rotate(90, 0, 0, Space::World);
    EXPECT_GT(QE::Quaternion::Angle(a->get_rotation(), b->get_rotation()), 1.0f);

    QE::Transform* orbit = NewGameObject("orbit")->get_transform();
    orbit->set_position({3, 0, 0});
    orbit->RotateAround({2, 0, 0}, {0, 1, 0}, 180);
    p = orbit->get_position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_NEAR(orbit->get_eulerAngles().y, 180.0f, 1e-3f);

    QE::Transform* look = NewGameObject("look")->get_transform();
    look->set_forward({1, 0, 0});
    const QE::Quaternion before = look->get_rotation();
    look->LookAt(static_cast<QE::Transform*>(nullptr));
    EXPECT_TRUE(before.Equals(look->get_rotation())) << "a null target turns nothing";
    EXPECT_NEAR(look->get_forward().x, 1.0f, 1e-5f);
    look->set_right({0, 0, 1});
    EXPECT_NEAR(look->get_right().z, 1.0f, 1e-5f);
}

TEST_F(ScriptApiTest, ChildEnumeratorReadsTheCountOnEveryStepAndFindRefusesNull)
{
    QE::Transform* parent = NewGameObject("parent")->get_transform();
    QE::Transform* kids[3];
    for (int i = 0; i < 3; ++i)
        kids[i] = NewGameObject(("kid" + std::to_string(i)).c_str(), parent)->get_transform();
    QE::Transform::Enumerator* e = parent->GetEnumerator();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(e->MoveNext());
            EXPECT_EQ(e->get_Current(), kids[i]);
        }
        EXPECT_FALSE(e->MoveNext());
        e->Reset();
    }
    ASSERT_TRUE(e->MoveNext());
    kids[2]->SetParent(nullptr, true);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_FALSE(e->MoveNext()) << "a child detached meanwhile ends the walk a step earlier";
    kids[2]->SetParent(parent, true);

    EXPECT_EQ(parent->Find(Text("")), parent);
    EXPECT_EQ(Raised([&] { parent->Find(nullptr); }).first, "System.ArgumentNullException");
}

TEST_F(ScriptApiTest, SettingTheParentPropertyOfARectTransformWarnsAndStillReparents)
{
    static const char* const kComponents[] = {"RectTransform", nullptr};
    ::GameObject* native = CreateGameObjectWithComponents("panel", kComponents);
    auto* go = reinterpret_cast<QE::GameObject*>(Scripting::GetOrCreateScriptingWrapper(native));
    auto* rect = static_cast<QE::RectTransform*>(go->get_transform());
    QE::Transform* holder = NewGameObject("holder")->get_transform();
    QE::Transform* plain = NewGameObject("plain")->get_transform();
    Logged().clear();
    plain->set_parent(holder);
    EXPECT_TRUE(Logged().empty());
    rect->set_parent(holder);
    EXPECT_EQ(Logged().size(), 1u);
    EXPECT_EQ(rect->get_parent(), holder);
    rect->set_parent(nullptr);
    QE::Object::DestroyImmediate(go);
}

TEST_F(ScriptApiTest, RectTransformOffsetsEdgesSizingAndCorners)
{
    static const char* const kComponents[] = {"RectTransform", nullptr};
    auto newPanel = [&](const char* name) {
        ::GameObject* native = CreateGameObjectWithComponents(name, kComponents);
        auto* go = reinterpret_cast<QE::GameObject*>(Scripting::GetOrCreateScriptingWrapper(native));
        return static_cast<QE::RectTransform*>(go->get_transform());
    };
    QE::RectTransform* parent = newPanel("parentPanel");
    parent->set_sizeDelta({300, 200});
    QE::RectTransform* rect = newPanel("panel");
    rect->set_pivot({0.5f, 0.5f});
    rect->set_sizeDelta({100, 50});
    rect->set_anchoredPosition({0, 0});
    EXPECT_EQ(rect->get_offsetMin().x, -50.0f);
    EXPECT_EQ(rect->get_offsetMin().y, -25.0f);
    EXPECT_EQ(rect->get_offsetMax().x, 50.0f);
    rect->set_offsetMin({-60, -25});
    EXPECT_EQ(rect->get_sizeDelta().x, 110.0f);
    EXPECT_EQ(rect->get_anchoredPosition().x, -5.0f);

    rect->SetInsetAndSizeFromParentEdge(QE::RectTransform::Edge::Right, 10, 100);
    EXPECT_EQ(rect->get_anchorMin().x, 1.0f);
    EXPECT_EQ(rect->get_anchorMax().x, 1.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 100.0f);
    EXPECT_EQ(rect->get_anchoredPosition().x, -60.0f);

    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    rect->SetSizeWithCurrentAnchors(QE::RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(rect->get_sizeDelta().x, 100.0f) << "no parent rectangle";
    rect->SetParent(parent, false);
    rect->SetSizeWithCurrentAnchors(QE::RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(rect->get_sizeDelta().x, -200.0f);
    const QE::Vector2 before = rect->get_sizeDelta();
    EXPECT_EQ(Raised([&] { rect->SetSizeWithCurrentAnchors(static_cast<QE::RectTransform::Axis>(2), 5); }).first,
              "System.IndexOutOfRangeException");
    EXPECT_EQ(rect->get_sizeDelta().x, before.x);

    sr::Class* v3 = sr::ClassOf<QE::Vector3>::Get();
    sr::Array* three = sr::NewArray(v3, 3);
    Logged().clear();
    rect->GetLocalCorners(three);
    rect->GetWorldCorners(nullptr);
    EXPECT_EQ(Logged().size(), 2u);
    EXPECT_EQ(static_cast<QE::Vector3*>(sr::ArrayElements(three))[0].x, 0.0f);
    sr::Array* four = sr::NewArray(v3, 4);
    rect->GetLocalCorners(four);
    const QE::Rect r = rect->get_rect();
    const QE::Vector3* c = static_cast<QE::Vector3*>(sr::ArrayElements(four));
    EXPECT_EQ(c[0].x, r.m_XMin);
    EXPECT_EQ(c[1].y, r.m_YMin + r.m_Height);
    EXPECT_EQ(c[2].x, r.m_XMin + r.m_Width);
    EXPECT_EQ(c[3].y, r.m_YMin);
    parent->set_position({5, 0, 0});
    rect->GetWorldCorners(four);
    EXPECT_NEAR(c[0].x, r.m_XMin + rect->get_position().x, 1e-3f);
    rect->SetParent(nullptr, true);
    QE::Object::DestroyImmediate(rect->get_gameObject());
    QE::Object::DestroyImmediate(parent->get_gameObject());
}
