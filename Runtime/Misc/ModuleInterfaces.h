#pragma once
// Engine modules are optional: core code never calls one directly. It asks
// this registry for the module's interface and takes the module-absent path
// when the answer is null. Modules fill their slot when they register at
// start-up; nothing clears a slot.
class IIMGUI;
class IPhysics;
namespace TextRendering { class ITextRendering; }
class IUISystem;
class IAnimation;
class ITerrainManager;
class IWind;
class IParticleSystem;
class IPhysics2D;
class IRaycast;
class IXRPreInit;
class IAnalytics;
class IAnimationStateNetworkProvider;
class IAssetBundle;
class IAudio;
class IEnlighten;
class INetwork;
class IRenderPipelineHooks;

IIMGUI* GetIMGUIModule();
void SetIMGUIModule(IIMGUI* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
void SetIUISystem(IUISystem* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IWind* GetIWind();
void SetIWind(IWind* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);
void SetIXRPreInit(IXRPreInit* module);
void SetIAnalytics(IAnalytics* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAssetBundle* GetIAssetBundle();
// Only the first registration counts.
void SetIAssetBundle(IAssetBundle* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
void SetINetwork(INetwork* module);

// Slots no module of this program fills: always null.
void* GetPhysicsHookA();
void* GetPhysicsHookB();
void* GetStartupHookA();
void* GetStartupHookB();
void* GetSettingsBundleHook();
void* GetAudioHook();
void* GetCullingHook();
ITerrainManager* GetITerrainManager();
IRenderPipelineHooks* GetRenderPipelineHooks();
