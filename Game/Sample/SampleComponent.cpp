#include "Game/Sample/SampleComponent.h"

#include <cstdio>
#include <string>

#include "Runtime/Logging/LogAssert.h"

namespace QueltSample {
namespace {

namespace sr = scriptruntime;

void Log(QueltEngine::Object* context, const std::string& message)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLog, context ? context->GetInstanceID() : 0);
}

std::string Fixed4(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", double(value));
    return text;
}

// The script API's Time values.
float TimeTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_time")(); }
float TimeDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_deltaTime")(); }
int32_t TimeFrameCount() { return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.Time::get_frameCount")(); }
bool TimeInFixedTimeStep() { return QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Time::get_inFixedTimeStep")(); }
float TimeRealtimeSinceStartup()
{
    return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_realtimeSinceStartup")();
}

// The first game object of the scene that carries a SampleMarker, or null.
QueltEngine::GameObject* FindMarkedGameObject()
{
    sr::Object* gameObjectType = sr::ClassGetTypeObject(sr::ClassOf<QueltEngine::GameObject>::Get());
    sr::Object* markerType = sr::ClassGetTypeObject(sr::ClassOf<SampleMarker>::Get());
    sr::Array* all = QueltEngine::Object::FindObjectsOfType(gameObjectType);
    if (all == nullptr)
        return nullptr;
    auto** items = static_cast<QueltEngine::GameObject**>(sr::ArrayElements(all));
    for (uint32_t i = 0; i < uint32_t(all->maxLength); ++i)
    {
        QueltEngine::GameObject* go = items[i];
        if (!QueltEngine::Object::IsNull(go) &&
            !QueltEngine::Object::IsNull(static_cast<QueltEngine::Object*>(go->GetComponent(markerType))))
            return go;
    }
    return nullptr;
}

} // namespace

void SampleComponent::Construct()
{
    quitAfterFrames = kDefaultQuitAfterFrames;
    logEveryFrame = true;
    m_UpdateCount = 0;
    m_QuitAsked = false;
    m_FixedUpdateCount = 0;
    m_Destroyed = nullptr;
}

void SampleComponent::Awake()
{
    Log(this, "SampleComponent.Awake");
}

void SampleComponent::Start()
{
    Log(this, "SampleComponent.Start");
    auto* routine = static_cast<SampleRoutine*>(sr::NewObject(sr::ClassOf<SampleRoutine>::Get()));
    sr::WriteBarrier(&routine->owner, this);
    StartCoroutineEnumerator(routine);
}

void SampleComponent::Update()
{
    ++m_UpdateCount;
    if (logEveryFrame)
        Log(this, "SampleComponent.Update " + std::to_string(m_UpdateCount));
    if (m_UpdateCount == 1)
        Log(this, "SampleComponent first frame: frameCount " + std::to_string(TimeFrameCount()) + ", time " +
                      Fixed4(TimeTime()) + ", deltaTime " + Fixed4(TimeDeltaTime()) + ", realtimeSinceStartup " +
                      Fixed4(TimeRealtimeSinceStartup()));
    if (m_UpdateCount == 2)
    {
        // Destroyed at the end of this frame, not at once.
        if (QueltEngine::GameObject* marked = FindMarkedGameObject())
        {
            sr::WriteBarrier(&m_Destroyed, marked);
            Log(this, "SampleComponent destroys the marked game object");
            QueltEngine::Object::Destroy(marked, 0.0f);
            Log(this, QueltEngine::Object::IsNull(marked) ? "SampleComponent: the marked game object is already gone"
                                                          : "SampleComponent: the marked game object stays until the frame ends");
        }
    }
    else if (m_Destroyed != nullptr)
    {
        Log(this, QueltEngine::Object::IsNull(m_Destroyed) ? "SampleComponent: the marked game object is gone"
                                                           : "SampleComponent: the marked game object is still there");
        sr::WriteBarrier(&m_Destroyed, static_cast<QueltEngine::GameObject*>(nullptr));
    }
    if (!m_QuitAsked && quitAfterFrames > 0 && m_UpdateCount >= quitAfterFrames)
    {
        m_QuitAsked = true;
        Log(this, "SampleComponent asks the application to quit");
        QUELT_SCRIPT_ICALL(void (*)(int32_t), "QueltEngine.Application::Quit")(0);
    }
}

void SampleComponent::FixedUpdate()
{
    ++m_FixedUpdateCount;
    if (logEveryFrame)
        Log(this, "SampleComponent.FixedUpdate " + std::to_string(m_FixedUpdateCount) + " time " + Fixed4(TimeTime()) +
                      " deltaTime " + Fixed4(TimeDeltaTime()));
}

void SampleMarker::OnDestroy()
{
    Log(this, "SampleMarker.OnDestroy");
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
        sr::WriteBarrier(&current, static_cast<sr::Object*>(QueltEngine::WaitForFixedUpdate::New()));
        return true;
    case 2:
        Log(owner, std::string("SampleComponent coroutine resumed after WaitForFixedUpdate, inFixedTimeStep ") +
                       (TimeInFixedTimeStep() ? "true" : "false"));
        current = nullptr;
        return true;
    case 3:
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
        .Field<&C::m_FixedUpdateCount>("m_FixedUpdateCount", scriptruntime::kFieldAttrPrivate)
        .Field<&C::m_Destroyed>("m_Destroyed", scriptruntime::kFieldAttrPrivate)
        .Method<&C::Construct>(".ctor")
        .Method<&C::Awake>("Awake")
        .Method<&C::Start>("Start")
        .Method<&C::Update>("Update")
        .Method<&C::FixedUpdate>("FixedUpdate");
}

QUELT_SCRIPT_CLASS(QueltSample::SampleMarker, "Assembly-CSharp.dll", "QueltSample", "SampleMarker")
{
    using M = QueltSample::SampleMarker;
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&M::OnDestroy>("OnDestroy");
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
    return 3;
}
