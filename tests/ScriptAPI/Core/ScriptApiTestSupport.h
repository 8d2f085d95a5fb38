#pragma once
// Shared by the script API tests: one engine per binary with the object model,
// real transforms, script components, a delayed-call manager and a time
// manager on a manual clock, the script runtime with the core module and a
// test assembly; engine log capture; every registered internal call's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace scriptapitest
{
struct LoggedEntry
{
    std::string message;
    uint32_t mode;
};
std::vector<LoggedEntry>& Logged();
int CountLogged(const std::string& message);
// Names passed to the registration hook, in order.
const std::vector<std::string>& RegisteredNames();
// Steps the manual clock and runs one player-loop frame.
void Frame(double seconds = 0.1);
scriptruntime::String* Text(const char* utf8);
std::string Utf8(scriptruntime::String* s);
// The System.Type of a script class.
template<class T>
scriptruntime::Object* TypeOf()
{
    return scriptruntime::ClassGetTypeObject(scriptruntime::ClassOf<T>::Get());
}
scriptruntime::Object* TypeOf(const char* nameSpace, const char* name);
// Runs `call` and answers the class name and message of the managed exception it raises ("" when none).
template<class F>
std::pair<std::string, std::string> Raised(F&& call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        return {e.Get()->klass->nameSpace + "." + e.Get()->klass->name, scriptruntime::ExceptionMessage(e.Get())};
    }
    return {"", ""};
}
} // namespace scriptapitest

// Each test starts with an empty log; game objects made through the script
// side (NewGameObject) are destroyed after it.
class ScriptApiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A scene object made the way game code makes one: `new GameObject(name)`.
    QueltEngine::GameObject* NewGameObject(const char* name, QueltEngine::Transform* parent = nullptr);
    std::vector<int32_t> m_Made; // instance ids of the roots made
};
