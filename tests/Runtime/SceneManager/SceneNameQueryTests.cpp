#include <gtest/gtest.h>

#include "Runtime/SceneManager/SceneNameQuery.h"
#include "Runtime/Utilities/PathNameUtility.h"

TEST(SceneNameQuery, MatchesByNameIgnoringCase)
{
    const core::string scene = DeletePathNameExtension(GetLastPathNameComponent("Assets/Scenes/Level1.quelt"));
    ASSERT_EQ(scene, core::string("Level1"));
    struct Case { const char* searched; bool match; };
    for (Case c : {Case{"level1", true}, Case{"LEVEL1", true}, Case{"Level1", true}, Case{"Level10", false},
                   Case{"Level", false}, Case{"", false}, Case{"Scenes/Level1", false}})
        EXPECT_EQ(SceneNameMatches(SceneNameQuery(c.searched), scene), c.match) << c.searched;

    SceneNameQuery q("Main");
    EXPECT_EQ(q.name, core::string("Main"));
    EXPECT_TRUE(SceneNameMatches(q, core::string("Some/main")));  // only the part after the last "/"
}

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

TEST(RuntimeSceneManager, CreatedAtEngineStartAndDestroyedAtShutdown)
{
    EXPECT_EQ(GetSceneManager(), nullptr);
    ExecuteInitializations();
    EXPECT_NE(GetSceneManager(), nullptr);
    ExecuteCleanup();
    EXPECT_EQ(GetSceneManager(), nullptr);
}
