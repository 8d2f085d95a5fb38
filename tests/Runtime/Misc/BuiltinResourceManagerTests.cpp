#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

namespace
{
std::vector<std::string> g_Errors;
void Capture(const LogEntry& e, LogType, bool)
{
    if (e.mode & kError)
        g_Errors.push_back(e.message);
}
} // namespace

TEST(BuiltinResources, TableSortedLookupsByNameAndClassAndTheirErrors)
{
    SetConsoleHook([](int, const char*, va_list) { return true; });
    InitializeObjectModel();
    RegisterLogCallback(&Capture);
    CreateBuiltinResourceManager();
    BuiltinResourceManager& m = *GetBuiltinResourceManager();
    const Type* go = GameObject::GetTypeStatic();

    // Before the table is filled only "Soft.psd" is looked up (and fails loudly).
    g_Errors.clear();
    EXPECT_EQ(m.GetResource(go, "Cube.fbx"), nullptr);
    EXPECT_TRUE(g_Errors.empty());
    EXPECT_EQ(m.GetResource(go, "Soft.psd"), nullptr);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_EQ(g_Errors[0], "The resource Soft.psd could not be loaded from the resource file!");

    InitializeBuiltinResources();
    EXPECT_EQ(m.GetResourcePath(), "Library/quelt default resources");
    const auto& entries = m.GetEntries();
    EXPECT_EQ(entries.size(), 67u);
    int arial = 0, visible = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_LE(std::strcmp(entries[i - 1].name, entries[i].name), 0) << "sorted by name";
        }
        arial += std::strcmp(entries[i].name, "Arial.ttf") == 0;
        visible += entries[i].visibleToScripts;
    }
    EXPECT_EQ(arial, 3);
    EXPECT_EQ(visible, 8);
    // A name without a class, or with a class it is not stored under, finds nothing.
    EXPECT_EQ(m.GetResourceInstanceID(nullptr, "Arial.ttf"), 0);
    g_Errors.clear();
    EXPECT_EQ(m.GetResource(go, "Arial.ttf"), nullptr);
    EXPECT_EQ(g_Errors, std::vector<std::string>{ "The resource Arial.ttf could not be loaded from the resource file!" });

    UnloadAllBuiltinResources();
    EXPECT_TRUE(m.GetEntries().empty());
    DestroyBuiltinResourceManager();
    EXPECT_EQ(GetBuiltinResourceManager(), nullptr);
    UnregisterLogCallback(&Capture);
    CleanupObjectModel();
    SetConsoleHook(nullptr);
}
