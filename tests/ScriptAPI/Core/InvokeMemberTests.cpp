// The engine's two script-support entry points: InvokeMember reaches instance
// methods by name and parameter count (non-public ones only for names the
// engine itself holds), and InvokeMoveNext writes its answer byte.
#include "ScriptApiTestSupport.h"

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace InvokeMemberTest
{
struct Target : sr::Object
{
    int32_t last = -1;
    void Ping() { last = 0; }
    void Take(int32_t v) { last = v; }
    void Secret() { last = 99; }
    static void Shared() {}
};
} // namespace InvokeMemberTest

QUELT_SCRIPT_CLASS(InvokeMemberTest::Target, "QueltEngine.Tests.dll", "InvokeMemberTest", "Target")
{
    using T = InvokeMemberTest::Target;
    decl.Method<&T::Ping>("Ping")
        .Method<&T::Take>("Take", {"v"})
        .Method<&T::Secret>("Secret", {}, 0x1 /* private */)
        .Method<&T::Shared>("Shared");
}

TEST_F(ScriptApiTest, InvokeMemberPicksByArgumentCountAndRespectsWhoNamedTheMethod)
{
    using T = InvokeMemberTest::Target;
    using SC = QE::SetupCoroutine;
    auto* t = static_cast<T*>(sr::NewObject(sr::ClassOf<T>::Get()));
    SC::InvokeMember(t, Text("Ping"), nullptr);
    EXPECT_EQ(t->last, 0) << "no argument: the method without parameters";
    SC::InvokeMember(t, Text("Take"), Text("42"));
    EXPECT_EQ(t->last, 42) << "one argument: the method with one, converted";

    // The engine's own names reach non-public instance methods; a name from
    // downloaded data does not.
    SC::InvokeMember(t, Text("Secret"), nullptr);
    EXPECT_EQ(t->last, 99);
    t->last = -1;
    EXPECT_EQ(Raised([&] { SC::InvokeMember(t, Text("Secret"), nullptr, SC::MemberAccess::PublicOnly); }).first,
              "System.MissingMethodException");
    EXPECT_EQ(t->last, -1);
    SC::InvokeMember(t, Text("Ping"), nullptr, SC::MemberAccess::PublicOnly);
    EXPECT_EQ(t->last, 0);

    const std::pair<std::string, std::string> cases[] = {{"Shared", ""}, {"Ping", "1"}, {"Take", ""}, {"Nope", ""}};
    for (const auto& [name, arg] : cases)
        EXPECT_EQ(Raised([&] { SC::InvokeMember(t, Text(name.c_str()), arg.empty() ? nullptr : Text(arg.c_str())); }).first,
                  "System.MissingMethodException")
            << name << " '" << arg << "'";
    EXPECT_EQ(Raised([&] { SC::InvokeMember(nullptr, Text("Ping"), nullptr); }).first, "System.NullReferenceException");
}

TEST_F(ScriptApiTest, InvokeMoveNextRefusesANullAnswerAddressBeforeTouchingTheEnumerator)
{
    EXPECT_EQ(Raised([&] { QE::SetupCoroutine::InvokeMoveNext(nullptr, nullptr); }).first, "System.ArgumentException");
}
