#pragma once
// The sample scene's script component, written as game code: a script class
// "QueltSample.SampleComponent" in the game assembly "Assembly-CSharp.dll",
// deriving from the script-side MonoBehaviour. What it does, as any script
// would, through the engine's script API:
//  - logs from Awake, Start, each Update and each FixedUpdate (with the time
//    and step the fixed clock gives it);
//  - in its first Update, logs the frame count, time and time step it sees
//    (the world's clocks restart when the first scene loads);
//  - runs a coroutine that resumes one frame later, then waits for a fixed
//    step (WaitForFixedUpdate) and resumes inside it, then ends a frame later;
//  - in its second Update, destroys the game object that carries a
//    SampleMarker with Object.Destroy, and reports in the next Update that it
//    is gone;
//  - after `quitAfterFrames` updates asks the application to quit through the
//    internal call "QueltEngine.Application::Quit".
//
// Serialized fields (stored after the MonoBehaviour's own fields, in this order):
//   "quitAfterFrames" (int, default 3; 0 or less: never quits on its own);
//   "logEveryFrame" (bool, default true; false leaves out the lines logged
//   every frame and every fixed step, so that a long run measures the engine,
//   not its log).
#include <cstdint>

#include "ScriptAPI/Core/QueltEngineCore.h"

namespace QueltSample {

// Names under which the class is declared: a MonoScript names it with
// m_ClassName "SampleComponent", m_Namespace "QueltSample", m_AssemblyName
// "Assembly-CSharp" (the assembly file in the player's Managed folder is
// "Assembly-CSharp.dll").
inline constexpr const char* kSampleAssemblyFile = "Assembly-CSharp.dll";
inline constexpr const char* kSampleAssemblyName = "Assembly-CSharp";
inline constexpr const char* kSampleNamespace = "QueltSample";
inline constexpr const char* kSampleClassName = "SampleComponent";
inline constexpr const char* kSampleMarkerClassName = "SampleMarker";
inline constexpr int32_t kDefaultQuitAfterFrames = 3;

struct SampleComponent : QueltEngine::MonoBehaviour {
    int32_t quitAfterFrames;  // public, serialized
    bool logEveryFrame;       // public, serialized
    int32_t m_UpdateCount;    // private, not serialized
    bool m_QuitAsked;         // private, not serialized
    int32_t m_FixedUpdateCount;           // private, not serialized
    QueltEngine::GameObject* m_Destroyed; // private: the game object destroyed in the second Update

    void Construct();  // ".ctor": field initialisers
    void Awake();
    void Start();
    void Update();
    void FixedUpdate();
};

// Marks the game object the sample component destroys; logs when it goes.
struct SampleMarker : QueltEngine::MonoBehaviour {
    void OnDestroy();
};

// The coroutine Start runs: logs when started, resumes one frame later, then
// waits for a fixed step and resumes in it, and ends one frame after that.
struct SampleRoutine : scriptruntime::Object {
    QueltEngine::Object* owner;
    int32_t step;
    scriptruntime::Object* current;

    bool MoveNext();
    scriptruntime::Object* get_Current() { return current; }
};

} // namespace QueltSample

// The game code's classes are declared when the library is loaded; calling
// this from a tool or test makes sure the library is linked in. Returns the
// number of sample classes declared (3).
int RegisterSampleGameCode();
