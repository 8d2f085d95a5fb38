#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include <cstdlib>

TransferNameConversions::~TransferNameConversions()
{
    Clear();
}

void TransferNameConversions::Clear()
{
    if (m_CopyNames)
        for (auto& e : m_Table)
            for (const char* n : e.second)
                std::free(const_cast<char*>(n));
    m_Table.clear();
}

void TransferNameConversions::Register(const char* typeName, const char* oldName, const char* newName)
{
    OldNames& names = m_Table[std::make_pair(typeName, newName)];
    if (!m_CopyNames)
    {
        names.insert(oldName);
        return;
    }
    char* copy = strdup(oldName);
    if (!names.insert(copy).second)
        std::free(copy);
}

const TransferNameConversions::OldNames* TransferNameConversions::Find(const char* typeName, const char* fieldName) const
{
    if (typeName == nullptr || fieldName == nullptr)
        return nullptr;
    auto it = m_Table.find(std::make_pair(typeName, fieldName));
    return it == m_Table.end() ? nullptr : &it->second;
}

TransferNameConversions& TransferNameConversions::Get()
{
    static TransferNameConversions* s_Instance = [] {
        auto* t = new TransferNameConversions(false);
        return t;
    }();
    return *s_Instance;
}

void RegisterBuiltinNameConversions()
{
    static const char* const kRenames[][3] = {
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"StateConstant", "m_ID", "m_PathID"},
        {"StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"ParticleSystem", "speed", "simulationSpeed"},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
        {"Light", "m_Color", "m_ColorFilter"},
        {"Camera", "is ortho graphic", "orthographic"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
        {"PlayerSettings", "preloadShaders", "keepLoadedShadersAlive"},
        {"PlayerSettings", "Override IPod Music", "muteOtherAudioSources"},
        {"PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations"},
        {"PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations"},
        {"PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations"},
        {"PhysicMaterial", "bouncyness", "bounciness"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers"},
        {"Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders"},
        {"Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset"},
        {"CharacterInfo", "width", "advance"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    };
    TransferNameConversions& t = TransferNameConversions::Get();
    for (const auto& r : kRenames)
        t.Register(r[0], r[1], r[2]);
}
