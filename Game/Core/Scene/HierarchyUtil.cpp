#include "Game/Core/Scene/HierarchyUtil.h"

#include <cctype>
#include <stdexcept>

#include "Game/Core/GenericUtil.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace game {

namespace sr = scriptruntime;

namespace {

::GameObject* NativeOf(QueltEngine::GameObject* object)
{
    return QueltEngine::Object::IsNull(object) ? nullptr : static_cast<::GameObject*>(object->m_CachedPtr);
}

::GameObject& NativeOrThrow(QueltEngine::GameObject* object)
{
    ::GameObject* native = NativeOf(object);
    if (native == nullptr)
        throw std::invalid_argument("the game object is missing");
    return *native;
}

QueltEngine::GameObject* WrapperOf(::GameObject* native)
{
    return static_cast<QueltEngine::GameObject*>(Scripting::GetOrCreateScriptingWrapper(native));
}

bool IsWholeNumber(const std::string& text)
{
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

void SetLayerTree(::GameObject& go, uint32_t layer)
{
    go.SetLayer(layer);
    std::vector<::GameObject*> children;
    GameObjectScripting::GetChildGameObjects(go, children);
    for (::GameObject* child : children)
        SetLayerTree(*child, layer);
}

} // namespace

void HierarchyUtil::DestroyChildren(QueltEngine::GameObject* object, bool immediate)
{
    std::vector<::GameObject*> children;
    GameObjectScripting::GetChildGameObjects(NativeOrThrow(object), children);
    for (::GameObject* child : children)
        scratch.push_back(WrapperOf(child));
    for (QueltEngine::GameObject* child : scratch)
    {
        if (immediate)
            QueltEngine::Object::DestroyImmediate(child);
        else
            QueltEngine::Object::Destroy(child, 0.0f);
    }
    scratch.clear();
}

int32_t HierarchyUtil::GetSiblingIndex(QueltEngine::GameObject* object)
{
    ::GameObject& go = NativeOrThrow(object);
    ::GameObject* parent = GameObjectScripting::GetParentGameObject(go);
    if (parent == nullptr)
        return -1;
    std::vector<::GameObject*> siblings;
    GameObjectScripting::GetChildGameObjects(*parent, siblings);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i]->GetInstanceID() == go.GetInstanceID())
            return int32_t(i);
    return -1;
}

void HierarchyUtil::SetNameCounter(int32_t start, int32_t width)
{
    if (start >= 0 && width > 0)
    {
        nameCounter = start;
        nameCounterWidth = width;
    }
}

std::string HierarchyUtil::CountedName(const std::string& name, int32_t counter, int32_t width)
{
    std::string digits = std::to_string(counter < 0 ? -int64_t(counter) : int64_t(counter));
    if (int32_t(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    if (counter < 0)
        digits.insert(0, 1, '-');
    const size_t first = name.find('_');
    const size_t second = first == std::string::npos ? std::string::npos : name.find('_', first + 1);
    if (first == 0 && second != std::string::npos && IsWholeNumber(name.substr(1, second - 1)))
        return kCounterPrefix + digits + name.substr(second);
    return kCounterPrefix + digits + kCounterPrefix + name;
}

void HierarchyUtil::RenameWithCounter(QueltEngine::GameObject* object)
{
    ::GameObject& go = NativeOrThrow(object);
    go.SetName(CountedName(go.GetName(), nameCounter, nameCounterWidth).c_str());
    ++nameCounter;
}

void HierarchyUtil::SetLayerRecursively(QueltEngine::GameObject* object, int32_t layer, bool, int32_t)
{
    SetLayerTree(NativeOrThrow(object), uint32_t(layer));
}

QueltEngine::Component* ComponentUtil::GetRectTransform(QueltEngine::GameObject* gameObject)
{
    ::GameObject* go = NativeOf(gameObject);
    if (go == nullptr)
        return nullptr;
    const ::Type* rect = TypeManager::Get().FindTypeByName("RectTransform");
    if (rect == nullptr)
        return nullptr;
    ::Component* c = go->QueryComponentByType(rect);
    return c == nullptr ? nullptr : static_cast<QueltEngine::Component*>(Scripting::GetOrCreateScriptingWrapper(c));
}

QueltEngine::Component* ComponentUtil::GetOrAddComponent(QueltEngine::GameObject* gameObject, sr::Class* type)
{
    ::GameObject* go = NativeOf(gameObject);
    if (go == nullptr || type == nullptr)
        return nullptr;
    auto* existing = static_cast<QueltEngine::Component*>(gameObject->GetComponent(sr::ClassGetTypeObject(type)));
    if (!QueltEngine::Object::IsNull(existing))
        return existing;
    core::string error;
    ::Component* added = AddComponent(*go, MonoBehaviour::GetTypeStatic(), type, &error);
    if (added == nullptr)
        throw std::runtime_error("cannot add " + sceneobjects::TypeText(type) + ": " + std::string(error.c_str()));
    return static_cast<QueltEngine::Component*>(static_cast<MonoBehaviour*>(added)->GetInstance());
}

QueltEngine::Component* ComponentUtil::GetOrAddOnObject(QueltEngine::Component* component, sr::Class* type)
{
    if (QueltEngine::Object::IsNull(component))
        throw NullReferenceError();
    return GetOrAddComponent(sceneobjects::GameObjectOf(component), type);
}

QueltEngine::Component* ComponentUtil::CopyComponent(QueltEngine::Component* source, QueltEngine::GameObject* destination)
{
    if (QueltEngine::Object::IsNull(source) || NativeOf(destination) == nullptr)
        throw NullReferenceError();
    sr::Class* klass = source->klass;
    core::string error;
    ::Component* added = AddComponent(*NativeOf(destination), MonoBehaviour::GetTypeStatic(), klass, &error);
    if (added == nullptr)
        throw std::runtime_error("cannot add " + sceneobjects::TypeText(klass) + ": " + std::string(error.c_str()));
    auto* copy = static_cast<QueltEngine::Component*>(static_cast<MonoBehaviour*>(added)->GetInstance());
    // The engine's own classes (and their native binding) are never copied.
    for (sr::Class* k = klass; k != nullptr && k->nameSpace.rfind("QueltEngine", 0) != 0; k = k->parent)
        for (sr::Field* field : k->fields)
        {
            if ((field->flags & sr::kFieldAttrStatic) != 0 || (field->flags & 0x7) != sr::kFieldAttrPublic)
                continue;
            const size_t size = sr::TypeIsReference(field->type) ? sizeof(sr::Object*)
                                : field->type.klass                 ? size_t(sr::ClassArrayElementSize(field->type.klass))
                                                                    : 8;
            std::vector<uint8_t> value(size);
            sr::GetFieldValue(source, field, value.data());
            sr::SetFieldValue(copy, field, value.data());
        }
    return copy;
}

} // namespace game
