// What adding a script component asks of the script side, installed when the
// script components load: a class by name, the class's script record (made
// when the class has none yet), the class checks, required and single-instance
// classes from the attributes, and binding a new component to its script.
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
ScriptingClassPtr MonoBehaviourClass()
{
    return Scripting::GetScriptingClassForNativeType(MonoBehaviour::GetTypeStatic());
}

ScriptComponentHooks MakeHooks()
{
    ScriptComponentHooks h;
    h.FindScriptClass = [](const char* name) -> ScriptingClassPtr {
        MonoScript* script = MonoScript::FindByName(GetRuntimeScriptList(), name);
        return script ? script->GetClass() : nullptr;
    };
    h.GetScriptForClass = [](ScriptingClassPtr k) -> Object* {
        if (k == nullptr)
            return nullptr;
        if (MonoScript* script = MonoScript::FindByClass(GetRuntimeScriptList(), k))
            return script;
        return MonoScript::CreateForClass(k);
    };
    h.CheckScriptClass = [](ScriptingClassPtr k) {
        if (ScriptingClassIsAbstract(k))
            return -4;
        if (ScriptingClassIsInterface(k))
            return -5;
        if (ScriptingClassIsGeneric(k))
            return -6;
        ScriptingClassPtr behaviour = MonoBehaviourClass();
        return behaviour != nullptr && ScriptingClassIsSubclassOf(k, behaviour) ? 0 : -2;
    };
    h.GetRequiredComponentClasses = [](ScriptingClassPtr k, std::vector<ScriptingClassPtr>& out) {
        GetManagedAttributeManager().GetRequiredComponentClasses(k, out);
    };
    h.GetDisallowMultipleClass = [](ScriptingClassPtr k) { return GetManagedAttributeManager().FindDisallowMultipleClass(k); };
    h.ClassDerivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr parent) { return k == parent || ScriptingClassIsSubclassOf(k, parent); };
    h.GetClassName = [](ScriptingClassPtr k) { return ScriptingClassGetName(k); };
    h.GetClassNamespace = [](ScriptingClassPtr k) { return ScriptingClassGetNamespace(k); };
    h.GetClassFullName = [](ScriptingClassPtr k) {
        core::string name;
        const char* ns = ScriptingClassGetNamespace(k);
        if (ns != nullptr && *ns != '\0')
        {
            name = ns;
            name += ".";
        }
        name += ScriptingClassGetName(k);
        return name;
    };
    h.GetComponentClass = [](Component& c) { return static_cast<MonoBehaviour&>(c).GetClass(); };
    h.BindScript = [](Component& c, ScriptingClassPtr, Object* script) {
        static_cast<MonoBehaviour&>(c).SetScript(static_cast<MonoScript*>(script));
    };
    h.IsBeingDestroyed = [](Component&) { return false; };
    return h;
}

// Code that installs hooks of its own (tests) replaces these.
const bool s_Installed = [] {
    if (GetScriptComponentHooks().GetScriptForClass == nullptr)
        SetScriptComponentHooks(MakeHooks());
    return true;
}();
} // namespace
