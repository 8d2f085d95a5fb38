#pragma once
// Shared by the tests of game code that lives in the running game: the
// script components fixture (object model, behaviour managers, script
// runtime with the game assembly, player loop) and the script side's
// component hooks over the runtime script list.
#include <vector>

#include "../../../Runtime/Mono/ScriptComponents/ScriptComponentsTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"

// What adding a script component asks of the script side (its script asset,
// class checks, binding the new component to its class), over the runtime
// script list and the script runtime. The engine's script components do not
// install these yet; the tests do, from the same real parts.
inline void InstallScriptComponentHooks()
{
    ScriptComponentHooks h;
    h.FindScriptClass = [](const char* name) -> ScriptingClassPtr {
        MonoScript* script = MonoScript::FindByName(GetRuntimeScriptList(), name);
        return script ? script->GetClass() : nullptr;
    };
    h.GetScriptForClass = [](ScriptingClassPtr k) -> Object* { return MonoScript::FindByClass(GetRuntimeScriptList(), k); };
    h.CheckScriptClass = [](ScriptingClassPtr) { return 0; };
    h.GetRequiredComponentClasses = [](ScriptingClassPtr, std::vector<ScriptingClassPtr>&) {};
    h.GetDisallowMultipleClass = [](ScriptingClassPtr) -> ScriptingClassPtr { return nullptr; };
    h.ClassDerivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr parent) {
        return k == parent || ScriptingClassIsSubclassOf(k, parent);
    };
    h.GetClassName = [](ScriptingClassPtr k) { return ScriptingClassGetName(k); };
    h.GetClassNamespace = [](ScriptingClassPtr k) { return ScriptingClassGetNamespace(k); };
    h.GetComponentClass = [](Component& c) { return static_cast<MonoBehaviour&>(c).GetClass(); };
    h.BindScript = [](Component& c, ScriptingClassPtr, Object* script) {
        static_cast<MonoBehaviour&>(c).SetScript(static_cast<MonoScript*>(script));
    };
    h.IsBeingDestroyed = [](Component&) { return false; };
    SetScriptComponentHooks(h);
}

