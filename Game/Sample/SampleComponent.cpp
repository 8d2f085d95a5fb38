#include "Game/Sample/SampleComponent.h"

#include <string>

#include "Runtime/Logging/LogAssert.h"

namespace QueltSample {
namespace {

void Log(QueltEngine::Object* context, const std::string& message)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLog, context ? context->GetInstanceID() : 0);
}

} // namespace

void SampleComponent::Construct()
{
    quitAfterFrames = kDefaultQuitAfterFrames;
    logEveryFrame = true;
    m_UpdateCount = 0;
    m_QuitAsked = false;
}

void SampleComponent::Awake()
{
    Log(this, "SampleComponent.Awake");
}

void SampleComponent::Start()
{
    Log(this, "SampleComponent.Start");
    auto* routine = static_cast<SampleRoutine*>(scriptruntime::NewObject(scriptruntime::ClassOf<SampleRoutine>::Get()));
    scriptruntime::WriteBarrier(&routine->owner, this);
    StartCoroutineEnumerator(routine);
}

void SampleComponent::Update()
{
    ++m_UpdateCount;
    if (logEveryFrame)
        Log(this, "SampleComponent.Update " + std::to_string(m_UpdateCount));
    if (!m_QuitAsked && quitAfterFrames > 0 && m_UpdateCount >= quitAfterFrames)
    {
        m_QuitAsked = true;
        Log(this, "SampleComponent asks the application to quit");
        QUELT_SCRIPT_ICALL(void (*)(int32_t), "QueltEngine.Application::Quit")(0);
    }
}

bool SampleRoutine::MoveNext()
{
    switch (step++)
    {
    case 0:
        Log(owner, "SampleComponent coroutine started");
        current = nullptr; // yield return null: resume next frame
        return true;
    case 1:
        Log(owner, "SampleComponent coroutine resumed");
        current = nullptr;
        return true;
    case 2:
        Log(owner, "SampleComponent coroutine finished");
        current = nullptr;
        return false;
    default:
        return false;
    }
}

} // namespace QueltSample

QUELT_SCRIPT_CLASS(QueltSample::SampleComponent, "Assembly-CSharp.dll", "QueltSample", "SampleComponent")
{
    using C = QueltSample::SampleComponent;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&C::quitAfterFrames>("quitAfterFrames")
        .Field<&C::logEveryFrame>("logEveryFrame")
        .Field<&C::m_UpdateCount>("m_UpdateCount", scriptruntime::kFieldAttrPrivate)
        .Field<&C::m_QuitAsked>("m_QuitAsked", scriptruntime::kFieldAttrPrivate)
        .Method<&C::Construct>(".ctor")
        .Method<&C::Awake>("Awake")
        .Method<&C::Start>("Start")
        .Method<&C::Update>("Update");
}

QUELT_SCRIPT_CLASS(QueltSample::SampleRoutine, "Assembly-CSharp.dll", "QueltSample", "SampleRoutine")
{
    using R = QueltSample::SampleRoutine;
    decl.Implements("System.Collections", "IEnumerator")
        .Field<&R::owner>("owner", scriptruntime::kFieldAttrPrivate)
        .Field<&R::step>("step", scriptruntime::kFieldAttrPrivate)
        .Field<&R::current>("current", scriptruntime::kFieldAttrPrivate)
        .Method<&R::MoveNext>("MoveNext")
        .Method<&R::get_Current>("get_Current");
}

int RegisterSampleGameCode()
{
    return 2;
}
