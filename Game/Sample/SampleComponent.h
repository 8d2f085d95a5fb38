#pragma once
// The sample scene's script component, written as game code: a script class
// "QueltSample.SampleComponent" in the game assembly "Assembly-CSharp.dll",
// deriving from the script-side MonoBehaviour. It logs from Awake, Start and
// each Update, runs a coroutine that logs across frames, and after
// `quitAfterFrames` updates asks the application to quit through the internal
// call "QueltEngine.Application::Quit", as any script would.
//
// Serialized fields (stored after the MonoBehaviour's own fields, in this order):
//   "quitAfterFrames" (int, default 3; 0 or less: never quits on its own);
//   "logEveryFrame" (bool, default true; false leaves out the lines logged
//   every frame, so that a long run measures the engine, not its log).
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
inline constexpr int32_t kDefaultQuitAfterFrames = 3;

struct SampleComponent : QueltEngine::MonoBehaviour {
    int32_t quitAfterFrames;  // public, serialized
    bool logEveryFrame;       // public, serialized
    int32_t m_UpdateCount;    // private, not serialized
    bool m_QuitAsked;         // private, not serialized

    void Construct();  // ".ctor": field initialisers
    void Awake();
    void Start();
    void Update();
};

// The coroutine Start runs: logs when started, resumes one frame later, ends
// one frame after that.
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
// number of sample classes declared (2).
int RegisterSampleGameCode();
