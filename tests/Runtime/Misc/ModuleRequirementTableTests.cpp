// The engine modules' component-requirement tables, as their registrations hand
// them to the module registry and the requirement registry reads them.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Modules/ModuleManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/ObjectLifecycleTestSupport.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "ScriptingRegistries/RequirementsScriptingRegistry.h"

using namespace lifecycle_test;

namespace
{
class ModuleRequirementTableTest : public ObjectLifecycleTest
{
protected:
    void SetUp() override
    {
        ObjectLifecycleTest::SetUp();
        GetModuleManager().InitializeModules();
        ClearComponentRequirementTables();
    }
    void TearDown() override
    {
        ClearComponentRequirementTables();
        ObjectLifecycleTest::TearDown();
    }
    static bool Requires(const Type* type, const char* required)
    {
        const ComponentTypeList& list = GetRequiredComponents(type);
        return std::any_of(list.begin(), list.end(), [&](const Type* t) { return std::strcmp(t->className, required) == 0; });
    }
};

TEST_F(ModuleRequirementTableTest, TablesReachTheirModulesAndApplyOnlyToRegisteredTypes)
{
    struct Table
    {
        const char* module;
        const ComponentRequirementPair* (*get)(int*);
        int count;
    };
    const Table tables[] = {{"Animation", &GetAnimationComponentRequirements, 6}, {"Audio", &GetAudioComponentRequirements, 9},
        {"ParticleSystem", &GetParticleSystemComponentRequirements, 4}, {"Physics", &GetPhysicsComponentRequirements, 14},
        {"Physics2D", &GetPhysics2DComponentRequirements, 32}, {"TextRendering", &GetTextRenderingComponentRequirements, 3},
        {"UI", &GetUIComponentRequirements, 1}};
    for (const Table& t : tables)
    {
        int count = 0;
        const ComponentRequirementPair* pairs = t.get(&count);
        EXPECT_EQ(count, t.count) << t.module;
        ASSERT_NE(FindEngineModuleRecord(t.module), nullptr) << t.module;
        if (std::strcmp(t.module, "Physics") != 0) // other tests of this program hand the Physics record their own pairs
            EXPECT_EQ(FindEngineModuleRecord(t.module)->requirements, pairs) << t.module;
    }
    int count = 0;
    const ComponentRequirementPair* ui = GetUIComponentRequirements(&count);
    EXPECT_STREQ(ui[0].componentType, "Canvas");
    EXPECT_STREQ(ui[0].requiredType, "RectTransform");

    // Both types registered: the pair applies. A required type this program
    // does not register (AudioBehaviour) leaves the pair without effect.
    EXPECT_TRUE(Requires(TextMesh::GetTypeStatic(), "Transform"));
    EXPECT_TRUE(Requires(TextMesh::GetTypeStatic(), "MeshRenderer"));
    EXPECT_TRUE(Requires(AudioSource::GetTypeStatic(), "Transform"));
    EXPECT_FALSE(Requires(AudioReverbFilter::GetTypeStatic(), "AudioBehaviour"));
    for (const Type* t : GetRequiredComponents(AudioReverbFilter::GetTypeStatic()))
        EXPECT_NE(t, nullptr);
}
} // namespace
