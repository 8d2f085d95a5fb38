#include "Runtime/Misc/ScriptMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"

// The collider argument's class belongs to the physics module; until that
// module registers it the trigger messages carry an untyped argument.
MessageIdentifier kTriggerEnter("OnTriggerEnter", 1);
MessageIdentifier kTriggerExit("OnTriggerExit", 1);
MessageIdentifier kTriggerStay("OnTriggerStay", 9);
MessageIdentifier kCollisionEnter("OnCollisionEnter", 9, &g_TypeCollision);
MessageIdentifier kCollisionExit("OnCollisionExit", 9, &g_TypeCollision);
MessageIdentifier kCollisionStay("OnCollisionStay", 9, &g_TypeCollision);
MessageIdentifier kJointBreak("OnJointBreak", 1, &g_TypeFloat);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 12, &g_TypeVector3f);
MessageIdentifier kAnimatorMove("OnAnimatorMove", 13);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, &g_TypeRootMotionData);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 13, &g_TypeInt);
MessageIdentifier kParticleCollision("OnParticleCollision", 1, &GameObject::s_TypeRecord);
MessageIdentifier kParticleTrigger("OnParticleTrigger", 1);
MessageIdentifier kParticleSystemStopped("OnParticleSystemStopped", 1);

const ProfilerMarker gShadowsSort(0, "Shadows.Sort", 8);
const ProfilerMarker gShadowsSplitAndSortCasters(0, "Shadows.SplitAndSortCasters", 8);
const ProfilerMarker gShadowsExtractCasters(0, "Shadows.ExtractCasters", 8);
const ProfilerMarker gShadowsDraw(0, "Shadows.Draw", 8);
const ProfilerMarker gShadowLoopNewBatcherDraw(0, "ShadowLoopNewBatcher.Draw", 8);
const ProfilerMarker gShadowsPrepareDrawShadows(0, "Shadows.PrepareDrawShadows", 8);
const ProfilerMarker gShadowsExecuteDrawShadows(0, "Shadows.ExecuteDrawShadows", 8);
const ProfilerMarker gShadowsScheduleRenderJobs(0, "Shadows.ScheduleRenderJobs", 8);
const ProfilerMarker gShadowsExtractShaderPassContext(0, "Shadows.ExtractShaderPassContext", 8);
const ProfilerMarker gStdShadowApplyShader(0, "StdShadow.ApplyShader", 8);
const ProfilerMarker gSRPBShadowApplyShader(0, "SRPBShadow.ApplyShader", 8);
const ProfilerMarker gRenderLoopPrepare(0, "RenderLoop.Prepare", 8);
const ProfilerMarker gRenderLoopSort(0, "RenderLoop.Sort", 8);
const ProfilerMarker gRenderLoopDraw(0, "RenderLoop.Draw", 8);
const ProfilerMarker gRenderLoopNewBatcherDraw(0, "RenderLoopNewBatcher.Draw", 8);
const ProfilerMarker gRenderLoopScheduleDraw(0, "RenderLoop.ScheduleDraw", 8);
const ProfilerMarker gStdRenderApplyShader(0, "StdRender.ApplyShader", 8);
const ProfilerMarker gSRPBRenderApplyShader(0, "SRPBRender.ApplyShader", 8);
const ProfilerMarker gCombineJobResults(24, "CombineJobResults", 0);
