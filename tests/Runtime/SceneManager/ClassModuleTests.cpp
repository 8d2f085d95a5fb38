#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>
#include <sstream>
#include <string>

// The engine's class table: each module with the classes it registers. Every
// class this program registers under one of these names must carry its module.
TEST(ClassRegistry, RegisteredClassesCarryTheirModule)
{
    const char* const table[][2] = {
        {"Core", "Camera Behaviour Component EditorExtension ReflectionProbe QualitySettings GlobalGameManager "
                 "GameManager TrailRenderer Renderer LineRenderer RenderSettings LevelGameManager Shader NamedObject "
                 "Material Flare Light MeshFilter SkinnedMeshRenderer MeshRenderer GraphicsSettings Mesh Texture "
                 "Texture2D Cubemap Texture3D Texture2DArray CubemapArray RenderTexture GUIElement GUILayer GameObject "
                 "MonoBehaviour TextAsset ComputeShader LowerResBlitTexture PreloadData RectTransform Transform "
                 "SpriteRenderer Sprite SpriteAtlas MonoScript PlayerSettings TimeManager InputManager TagManager "
                 "MonoManager DelayedCallManager BuildSettings RuntimeInitializeOnLoadManager ResourceManager "
                 "ScriptMapper FlareLayer LightmapSettings CGProgram"},
        {"Audio", "AudioClip SampleClip AudioBehaviour AudioListener AudioSource AudioMixerGroup AudioManager"},
        {"ParticleSystem", "ParticleSystem ParticleSystemRenderer"},
        {"Animation", "AnimationClip Motion Animator AnimatorOverrideController RuntimeAnimatorController Avatar "
                      "Animation AnimatorController"},
        {"Physics", "PhysicMaterial Rigidbody Collider CharacterController MeshCollider CapsuleCollider BoxCollider "
                    "SphereCollider PhysicsManager"},
        {"Physics2D", "Rigidbody2D Collider2D BoxCollider2D Physics2DSettings"},
        {"TextRendering", "TextMesh Font"},
        {"UI", "CanvasGroup CanvasRenderer Canvas"},
        {"AssetBundle", "AssetBundle"},
        {"AI", "NavMeshProjectSettings NavMeshSettings"},
        {"QueltConnect", "QueltConnectSettings"},
    };
    SetConsoleHook([](int, const char*, va_list) { return true; });
    InitializeObjectModel();
    const TypeManager& types = TypeManager::Get();
    int found = 0;
    for (const auto& row : table)
    {
        std::istringstream names(row[1]);
        std::string name;
        while (names >> name)
        {
            const Type* type = types.FindTypeByName(name.c_str());
            if (type == nullptr)
                continue; // not built in this program
            ++found;
            EXPECT_STREQ(type->module, row[0]) << name;
        }
    }
    // The classes whose module was once wrong are among those checked.
    for (const char* name : {"RectTransform", "AudioClip", "NavMeshSettings", "PhysicsManager"})
        EXPECT_NE(types.FindTypeByName(name), nullptr) << name;
    EXPECT_GT(found, 10);
    CleanupObjectModel();
    SetConsoleHook(nullptr);
}
