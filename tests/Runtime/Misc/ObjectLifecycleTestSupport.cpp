#include "Runtime/Misc/ObjectLifecycleTestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

IMPLEMENT_REGISTER_CLASS(Transform, 4, Component, ClassRegistrationOptions().Callbacks(&Transform::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(Renderer, 25, Component, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(MeshRenderer, 23, Renderer, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(SpriteRenderer, 212, Renderer, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(MeshFilter, 33, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(TextMesh, 102, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(AudioSource, 82, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(AudioReverbFilter, 164, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(FlareLayer, 124, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(Collider, 56, Component, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(BoxCollider, 65, Collider, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(SphereCollider, 135, Collider, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(CapsuleCollider, 136, Collider, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(MeshCollider, 64, Collider, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(HingeJoint, 59, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(Camera, 20, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(DestroyWhileDeactivating, 90001, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(MonoBehaviour, 114, Component, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(TestAsset, 90002, NamedObject, ClassRegistrationOptions());

bool DestroyWhileDeactivating::armed = false;
bool DestroyWhileDeactivating::result = true;
std::atomic<int> TestAsset::destroyed{0};

void DestroyWhileDeactivating::Deactivate(DeactivateOperation)
{
    if (armed)
    {
        armed = false;
        result = DestroyObjectChecked(GetGameObjectPtr());
    }
}

TestAsset::~TestAsset()
{
    destroyed.fetch_add(1);
}

void TestAsset::VirtualRedirectTransfer(PPtrRemapTransfer& transfer)
{
    transfer.Transfer(reference, "reference");
}

namespace
{
Component* TransformParent(Component& t)
{
    return static_cast<Transform&>(t).m_Father;
}
size_t TransformChildCount(Component& t)
{
    return static_cast<Transform&>(t).m_Children.size();
}
Component* TransformChild(Component& t, size_t i)
{
    return static_cast<Transform&>(t).m_Children[i];
}
void Detach(Component& c)
{
    Transform& t = static_cast<Transform&>(c);
    if (t.m_Father != nullptr)
    {
        auto& siblings = t.m_Father->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
        t.m_Father = nullptr;
    }
}

void CaptureLog(const LogEntry& entry, LogType, bool)
{
    lifecycle_test::Log().push_back({entry.message ? entry.message : "", entry.instanceID});
}

std::vector<lifecycle_test::FakeScriptClass*> g_KnownClasses;
lifecycle_test::FakeScriptClass* Fake(ScriptingClassPtr k)
{
    return reinterpret_cast<lifecycle_test::FakeScriptClass*>(k);
}
} // namespace

void Transform::InitializeClass()
{
    TransformHooks hooks;
    hooks.GetParent = &TransformParent;
    hooks.GetChildrenCount = &TransformChildCount;
    hooks.GetChild = &TransformChild;
    SetTransformHooks(hooks);
}

namespace lifecycle_test
{
std::vector<LoggedEntry>& Log()
{
    static std::vector<LoggedEntry> s_Log;
    return s_Log;
}

bool Logged(const std::string& message)
{
    for (const LoggedEntry& e : Log())
        if (e.message == message)
            return true;
    return false;
}

void InstallFakeScriptHooks(std::vector<FakeScriptClass*> known)
{
    g_KnownClasses = std::move(known);
    ScriptComponentHooks h;
    h.FindScriptClass = [](const char* name) -> ScriptingClassPtr {
        for (FakeScriptClass* k : g_KnownClasses)
            if (std::string(k->name) == name)
                return AsClass(k);
        return nullptr;
    };
    h.GetScriptForClass = [](ScriptingClassPtr k) -> Object* {
        // Any live object stands for the script asset.
        return (k != nullptr && Fake(k)->hasScript) ? GetManagerPtrFromContext(kTagManager) : nullptr;
    };
    h.CheckScriptClass = [](ScriptingClassPtr k) { return Fake(k)->check; };
    h.GetRequiredComponentClasses = [](ScriptingClassPtr k, std::vector<ScriptingClassPtr>& out) {
        for (FakeScriptClass* r : Fake(k)->required)
            out.push_back(AsClass(r));
    };
    h.GetDisallowMultipleClass = [](ScriptingClassPtr k) { return AsClass(Fake(k)->disallowMultiple); };
    h.ClassDerivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr parent) {
        for (FakeScriptClass* c = Fake(k); c != nullptr; c = c->parent)
            if (c == Fake(parent))
                return true;
        return false;
    };
    h.GetClassName = [](ScriptingClassPtr k) { return Fake(k)->name; };
    h.GetClassNamespace = [](ScriptingClassPtr k) { return Fake(k)->nameSpace; };
    h.GetComponentClass = [](Component& c) { return AsClass(static_cast<MonoBehaviour&>(c).klass); };
    h.BindScript = [](Component& c, ScriptingClassPtr k, Object*) { static_cast<MonoBehaviour&>(c).klass = Fake(k); };
    h.IsBeingDestroyed = [](Component& c) { return static_cast<MonoBehaviour&>(c).destroying; };
    SetScriptComponentHooks(h);
}

void ObjectLifecycleTest::SetUp()
{
    SetConsoleHook([](int, const char*, va_list) { return true; });
    RegisterLogCallback(&CaptureLog);
    Log().clear();
    InitializeObjectModel();
    SetDetachTransformFunction(&Detach);
    TagManager* tags = Object::Produce<TagManager>();
    tags->Reset();
    SetManagerInContext(kTagManager, tags);
    ClearComponentRequirementTables();
    InstallFakeScriptHooks({});
}

void ObjectLifecycleTest::TearDown()
{
    std::vector<int32_t> ids;
    Object::FindAllDerivedInstanceIDs(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
        if (Object* o = Object::FindLoadedObject(id))
            DestroyObject(o);
    ids.clear();
    Object::FindAllDerivedInstanceIDs(TestAsset::GetTypeStatic(), ids);
    for (int32_t id : ids)
        Object::Delete(Object::FindLoadedObject(id));
    Object* tags = GetManagerPtrFromContext(kTagManager);
    SetManagerInContext(kTagManager, nullptr);
    Object::Delete(tags);
    SetScriptComponentHooks(ScriptComponentHooks());
    ClearComponentRequirementTables();
    CleanupObjectModel();
    UnregisterLogCallback(&CaptureLog);
    SetConsoleHook(nullptr);
}

GameObject* ObjectLifecycleTest::MakeGO(const char* name, std::initializer_list<const char*> components)
{
    std::vector<const char*> names(components);
    names.push_back(nullptr);
    return CreateGameObjectWithComponents(name, names.data());
}

void ObjectLifecycleTest::Parent(GameObject* child, GameObject* parent)
{
    Transform* c = child->QueryComponent<Transform>();
    Transform* p = parent->QueryComponent<Transform>();
    c->m_Father = p;
    p->m_Children.push_back(c);
    child->UpdateActivationAfterParentChange();
}
} // namespace lifecycle_test
