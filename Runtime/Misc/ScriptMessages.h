#pragma once
// Engine messages that physics, animation and particles send to script
// components, and the profiler markers of the shadow and render loops.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Profiler/ProfilerMarker.h"

extern MessageIdentifier kTriggerEnter;          // "OnTriggerEnter"
extern MessageIdentifier kTriggerExit;           // "OnTriggerExit"
extern MessageIdentifier kTriggerStay;           // "OnTriggerStay"
extern MessageIdentifier kCollisionEnter;        // "OnCollisionEnter"
extern MessageIdentifier kCollisionExit;         // "OnCollisionExit"
extern MessageIdentifier kCollisionStay;         // "OnCollisionStay"
extern MessageIdentifier kJointBreak;            // "OnJointBreak"
extern MessageIdentifier kDidVelocityChange;     // "OnDidVelocityChange"
extern MessageIdentifier kAnimatorMove;          // "OnAnimatorMove"
extern MessageIdentifier kAnimatorMoveBuiltin;   // "OnAnimatorMoveBuiltin"
extern MessageIdentifier kAnimatorIK;            // "OnAnimatorIK"
extern MessageIdentifier kParticleCollision;     // "OnParticleCollision"
extern MessageIdentifier kParticleTrigger;       // "OnParticleTrigger"
extern MessageIdentifier kParticleSystemStopped; // "OnParticleSystemStopped"

extern const ProfilerMarker gShadowsSort, gShadowsSplitAndSortCasters, gShadowsExtractCasters, gShadowsDraw,
    gShadowLoopNewBatcherDraw, gShadowsPrepareDrawShadows, gShadowsExecuteDrawShadows, gShadowsScheduleRenderJobs,
    gShadowsExtractShaderPassContext, gStdShadowApplyShader, gSRPBShadowApplyShader;
extern const ProfilerMarker gRenderLoopPrepare, gRenderLoopSort, gRenderLoopDraw, gRenderLoopNewBatcherDraw,
    gRenderLoopScheduleDraw, gStdRenderApplyShader, gSRPBRenderApplyShader;
extern const ProfilerMarker gCombineJobResults;
