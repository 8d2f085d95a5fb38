#include "Runtime/Misc/ModuleInterfaces.h"

// Written once on the main thread during start-up, read from any thread after.
namespace
{
IIMGUI* s_IMGUI;
IPhysics* s_Physics;
TextRendering::ITextRendering* s_TextRendering;
IUISystem* s_UISystem;
IAnimation* s_Animation;
IWind* s_Wind;
IParticleSystem* s_ParticleSystem;
IPhysics2D* s_Physics2D;
IRaycast* s_Raycast;
IXRPreInit* s_XRPreInit;
IAnalytics* s_Analytics;
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider;
IAssetBundle* s_AssetBundle;
bool s_AssetBundleRegistered;
IAudio* s_Audio;
IEnlighten* s_Enlighten;
INetwork* s_Network;
} // namespace

IIMGUI* GetIMGUIModule() { return s_IMGUI; }
void SetIMGUIModule(IIMGUI* m) { s_IMGUI = m; }
IPhysics* GetIPhysics() { return s_Physics; }
void SetIPhysics(IPhysics* m) { s_Physics = m; }
TextRendering::ITextRendering* GetITextRendering() { return s_TextRendering; }
void SetITextRendering(TextRendering::ITextRendering* m) { s_TextRendering = m; }
void SetIUISystem(IUISystem* m) { s_UISystem = m; }
IAnimation* GetIAnimation() { return s_Animation; }
void SetIAnimation(IAnimation* m) { s_Animation = m; }
IWind* GetIWind() { return s_Wind; }
void SetIWind(IWind* m) { s_Wind = m; }
IParticleSystem* GetIParticleSystem() { return s_ParticleSystem; }
void SetIParticleSystem(IParticleSystem* m) { s_ParticleSystem = m; }
IPhysics2D* GetIPhysics2D() { return s_Physics2D; }
void SetIPhysics2D(IPhysics2D* m) { s_Physics2D = m; }
IRaycast* GetRaycastInterface() { return s_Raycast; }
void SetRaycastInterface(IRaycast* m) { s_Raycast = m; }
void SetIXRPreInit(IXRPreInit* m) { s_XRPreInit = m; }
void SetIAnalytics(IAnalytics* m) { s_Analytics = m; }
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return s_AnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* m) { s_AnimationStateNetworkProvider = m; }
IAssetBundle* GetIAssetBundle() { return s_AssetBundle; }
void SetIAssetBundle(IAssetBundle* m)
{
    if (s_AssetBundleRegistered)
        return;
    s_AssetBundleRegistered = true;
    s_AssetBundle = m;
}
IAudio* GetIAudio() { return s_Audio; }
void SetIAudio(IAudio* m) { s_Audio = m; }
IEnlighten* GetIEnlighten() { return s_Enlighten; }
void SetIEnlighten(IEnlighten* m) { s_Enlighten = m; }
void SetINetwork(INetwork* m) { s_Network = m; }

void* GetPhysicsHookA() { return nullptr; }
void* GetPhysicsHookB() { return nullptr; }
void* GetStartupHookA() { return nullptr; }
void* GetStartupHookB() { return nullptr; }
void* GetSettingsBundleHook() { return nullptr; }
void* GetAudioHook() { return nullptr; }
void* GetCullingHook() { return nullptr; }
ITerrainManager* GetITerrainManager() { return nullptr; }
IRenderPipelineHooks* GetRenderPipelineHooks() { return nullptr; }
