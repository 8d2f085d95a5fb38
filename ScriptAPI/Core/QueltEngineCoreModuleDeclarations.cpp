// Script-side classes and methods of the core module ("QueltEngine.CoreModule.dll")
// that the engine looks up when the scripts load but that the script API does
// not implement yet: each is declared here with its base and its methods, so
// the lookups find them; the methods do nothing and return nothing until the
// features behind them are built. A class that gains a real implementation
// moves out of this table into its own declaration.
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace
{
struct Declaration
{
    const char* nameSpace;
    const char* name;    // a nested class as "Outer/Nested"
    const char* parent;  // "Namespace.Class", "interface", or "" for System.Object
    const char* methods; // static methods, separated by blanks
};

const Declaration kDeclarations[] = {
    {"Quelt.Collections", "DeallocateOnJobCompletionAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute", "System.Attribute", ""},
    {"Quelt.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute", "System.Attribute", ""},
    {"Quelt.Collections", "NativeDisableParallelForRestrictionAttribute", "System.Attribute", ""},
    {"Quelt.Collections", "NativeFixedLengthAttribute", "System.Attribute", ""},
    {"Quelt.Collections", "NativeMatchesParallelForLengthAttribute", "System.Attribute", ""},
    {"Quelt.Collections", "ReadOnlyAttribute", "System.Attribute", ""},
    {"Quelt.Collections", "WriteOnlyAttribute", "System.Attribute", ""},
    {"QueltEngine", "AssemblyIsEditorAssembly", "System.Attribute", ""},
    {"QueltEngine", "ContextMenu", "System.Attribute", ""},
    {"QueltEngine.Experimental.LowLevel", "PlayerLoopSystemInternal", "", ""},
    {"QueltEngine.Experimental.Playables", "CameraPlayable", "", ""},
    {"QueltEngine.Experimental.Playables", "MaterialEffectPlayable", "", ""},
    {"QueltEngine.Experimental.Playables", "TextureMixerPlayable", "", ""},
    {"QueltEngine.Experimental.Playables", "TexturePlayableOutput", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Update", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/AnalyticsCoreStatsUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearIntermediateRenderers", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/DeliverIosPlatformEvents", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/DirectorSampleTime", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/DispatchEventQueueEvents", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ExecuteMainThreadJobs", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/GpuTimestamp", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PerformanceAnalyticsUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PhysicsResetInterpolatedTransformPosition", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PlayerCleanupCachedData", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PollHtcsPlayerConnection", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PollPlayerConnection", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/PresentBeforeUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessMouseInWindow", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessRemoteInput", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ProfilerStartFrame", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/RendererNotifyInvisible", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ResetFrameStatsAfterPresent", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/ScriptRunDelayedStartupFrame", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/SpriteAtlasManagerUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/TangoUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/QueltWebRequestUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAsyncReadbackManager", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateCanvasRectTransform", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateInputManager", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateKinect", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateMainGameViewRect", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateStreamingManager", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateTextureStreamingManager", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/AudioFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/ClearLines", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedSampleTime", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdatePostPhysics", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/LegacyFixedAnimationUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/NewInputFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/Physics2DFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/PhysicsFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunBehaviourFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunDelayedFixedFrameRate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "FixedUpdate/XRFixedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization/AsyncUploadTimeSlicedUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization/PlayerUpdateTime", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization/SynchronizeInputs", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization/SynchronizeState", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Initialization/XREarlyUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/BatchModeUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ClearImmediateRenderers", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorLateUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorRenderImage", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/EnlightenRuntimeUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ExecuteGameCenterCallbacks", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/FinishFrameRendering", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/GUIClearEvents", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/InputEndFrame", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/MemoryFrameMaintenance", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticleSystemEndUpdateAll", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothBeginUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothFinishUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerEmitCanvasGeometry", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameComplete", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFramePostPresent", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameStarted", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerUpdateCanvases", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/PresentAfterDraw", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ProcessWebSendMessages", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerEndFrame", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerSynchronizeStats", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ResetInputAxis", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ShaderHandleErrors", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/SortingGroupsUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/ThreadedLoadingDebug", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/TriggerEndOfFrameCallbacks", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllRenderers", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllSkinnedMeshes", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAudio", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCanvasRectTransform", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCaptureScreenshot", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCustomRenderTextures", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateRectTransform", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateResolution", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateSubstance", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideo", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideoTextures", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/VFXUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PostLateUpdate/XRPostPresent", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/AIUpdatePostScript", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/ConstraintManagerUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorDeferredEvaluate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationBegin", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationEnd", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/LegacyAnimationUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/ParticleSystemBeginUpdateAll", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/ScriptRunBehaviourLateUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/QNetUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateMasterServerInterface", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateNetworkManager", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/AIUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/CheckTexFieldInput", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/IMGUISendQueuedEvents", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/NewInputUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/Physics2DUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/PhysicsUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/SendMouseEvents", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/UpdateVideo", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "PreUpdate/WindUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Update/DirectorUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedDynamicFrameRate", "", ""},
    {"QueltEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks", "", ""},
    {"QueltEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings", "", "set_Internal_ScriptableRuntimeReflectionSystemSettings_system get_Internal_ScriptableRuntimeReflectionSystemSettings_instance"},
    {"QueltEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper", "", "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes"},
    {"QueltEngine.Experimental.U2D", "SpriteBone", "", ""},
    {"QueltEngine", "ExtensionOfNativeClassAttribute", "System.Attribute", ""},
    {"QueltEngine", "FailedToLoadScriptObject", "QueltEngine.Object", ""},
    {"QueltEngine.iOS", "LocalNotification", "", ""},
    {"QueltEngine.iOS", "RemoteNotification", "", ""},
    {"QueltEngine", "Mesh", "QueltEngine.Object", ""},
    {"QueltEngine.Playables", "INotificationReceiver", "interface", "OnNotify"},
    {"QueltEngine.Playables", "PlayableAsset", "QueltEngine.ScriptableObject", "Internal_CreatePlayable Internal_GetPlayableAssetDuration"},
    {"QueltEngine.Playables", "PlayableBehaviour", "", ""},
    {"QueltEngine.Playables", "ScriptPlayableOutput", "", ""},
    {"QueltEngine", "PreferBinarySerialization", "System.Attribute", ""},
    {"QueltEngine.Rendering", "BatchRendererGroup", "", "InvokeOnPerformCulling"},
    {"QueltEngine", "ResourceRequest", "QueltEngine.AsyncOperation", ""},
    {"QueltEngine", "RuntimeInitializeOnLoadMethodAttribute", "System.Attribute", ""},
    {"QueltEngine.SceneManagement", "SceneManager", "", "Internal_ActiveSceneChanged Internal_SceneLoaded Internal_SceneUnloaded"},
    {"QueltEngine.Scripting", "PreserveAttribute", "System.Attribute", ""},
    {"QueltEngine.Serialization", "FormerlySerializedAsAttribute", "System.Attribute", ""},
    {"QueltEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers", "", "GetMovedFromAttributeDataForType GetObsoleteTypeRedirection"},
    {"QueltEngine", "Camera", "QueltEngine.Behaviour", "FireOnPostRender FireOnPreCull FireOnPreRender"},
    {"QueltEngine", "ClassLibraryInitializer", "", "Init"},
    {"QueltEngine", "ComputeShader", "QueltEngine.Object", "FindKernel"},
    {"QueltEngine", "CullingGroup", "", "SendEvents"},
    {"QueltEngine", "Display", "", "FireDisplaysUpdated RecreateDisplayList"},
    {"QueltEngine.Experimental.GlobalIllumination", "Lightmapping", "", "RequestLights ResetDelegate SetDelegate GetDelegate"},
    {"QueltEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem", "", "Internal_BuiltinRuntimeReflectionSystem_New"},
    {"QueltEngine", "LowerResBlitTexture", "QueltEngine.Object", "LowerResBlitTextureDontStripMe"},
    {"QueltEngine", "MeshFilter", "QueltEngine.Component", "DontStripMeshFilter"},
    {"QueltEngine", "MeshRenderer", "QueltEngine.Component", "DontStripMeshRenderer"},
    {"QueltEngine.Playables", "IPlayableBehaviour", "interface", "OnBehaviourPause OnBehaviourPlay OnGraphStart OnGraphStop OnPlayableCreate OnPlayableDestroy PrepareFrame ProcessFrame"},
    {"QueltEngine", "PreloadData", "QueltEngine.Object", "PreloadDataDontStripMe"},
    {"QueltEngine", "ReflectionProbe", "QueltEngine.Behaviour", "CallReflectionProbeEvent CallSetDefaultReflection"},
    {"QueltEngine.Rendering", "RenderPipelineManager", "", "CleanupRenderPipeline DoRenderLoop_Internal"},
    {"QueltEngine.Rendering", "SupportedRenderingFeatures", "", "FallbackMixedLightingModeByRef IsLightmapBakeTypeSupportedByRef IsLightmapsModeSupportedByRef IsMixedLightingModeSupportedByRef"},
    {"QueltEngine", "ScriptingUtility", "", "IsManagedCodeWorking"},
    {"QueltEngine.U2D", "SpriteAtlasManager", "", "RequestAtlas PostRegisteredAtlas"},
};

scriptruntime::Object* DoNothing(const scriptruntime::Method*, void*, void**)
{
    return nullptr;
}

scriptruntime::ClassDecl MakeDeclaration(const Declaration& d)
{
    std::string name = d.name;
    std::string outer;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
    {
        outer = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    scriptruntime::ClassDecl decl("QueltEngine.CoreModule.dll", d.nameSpace, name);
    if (!outer.empty())
        decl.NestedIn(outer);
    const std::string parent = d.parent;
    if (parent == "interface")
        decl.Interface();
    else if (!parent.empty())
    {
        const size_t dot = parent.rfind('.');
        decl.Parent(parent.substr(0, dot), parent.substr(dot + 1));
    }
    std::string methods = d.methods;
    size_t start = 0;
    while (start < methods.size())
    {
        size_t end = methods.find(' ', start);
        if (end == std::string::npos)
            end = methods.size();
        decl.RawMethod(methods.substr(start, end - start), {}, scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void),
            &DoNothing, scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic);
        start = end + 1;
    }
    return decl;
}

const bool s_Declared = [] {
    for (const Declaration& d : kDeclarations)
        scriptruntime::ClassRegistrar(MakeDeclaration(d), nullptr);
    return true;
}();
} // namespace
