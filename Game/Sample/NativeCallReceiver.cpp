#include "Game/Sample/NativeCallReceiver.h"

#include <cstdlib>
#include <string>

#include "Platform/NativeMessages/NativeMessageEntry.h"
#include "Runtime/Logging/LogAssert.h"

extern "C" {
// The native layer's entry, when one is linked.
void ZTCallNative(const char* funcName, const char* strData) __attribute__((weak));
}

namespace QueltSample {
namespace {

void Log(QueltEngine::Object* context, const std::string& message)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLog, context ? context->GetInstanceID() : 0);
}

int32_t FrameCount()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.Time::get_frameCount")();
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes)
    {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

} // namespace

void NativeCallReceiver::Construct()
{
    quitAfterMessages = 0;
    m_Received = 0;
    m_RequeueStarted = false;
}

void NativeCallReceiver::Start()
{
    if (quitAfterMessages > 0 && &ZTCallNative != nullptr)
        ZTCallNative("StartNativeAnswers", nullptr);
}

void NativeCallReceiver::Received()
{
    ++m_Received;
    if (quitAfterMessages > 0 && m_Received == quitAfterMessages)
    {
        Log(this, "NativeCallReceiver asks the application to quit");
        QUELT_SCRIPT_ICALL(void (*)(int32_t), "QueltEngine.Application::Quit")(0);
    }
}

void NativeCallReceiver::OnNativeCall(scriptruntime::String* text)
{
    const std::string bytes = text != nullptr ? scriptruntime::StringToUtf8(text) : std::string();
    Log(this, "NativeCallReceiver.OnNativeCall frame " + std::to_string(FrameCount()) + " " + Hex(bytes));
    Received();
}

void NativeCallReceiver::OnWaitForNative(scriptruntime::String*)
{
    Log(this, "NativeCallReceiver waits for the native layer in frame " + std::to_string(FrameCount()));
    if (&ZTCallNative != nullptr)
        ZTCallNative("QueueFromAnotherThreadAndWait", nullptr);
    Received();
}

void NativeCallReceiver::OnRequeue(scriptruntime::String* text)
{
    const std::string bytes = text != nullptr ? scriptruntime::StringToUtf8(text) : std::string();
    const std::string frame = std::to_string(FrameCount());
    const long n = std::strtol(bytes.c_str(), nullptr, 10);
    if (n > 0 && NativeMessageEntryAvailable())
    {
        if (!m_RequeueStarted)
            Log(this, "NativeCallReceiver requeue chain starts in frame " + frame);
        m_RequeueStarted = true;
        QueueSendMessage("ZTNativeBridgeManager", "OnRequeue", std::to_string(n - 1).c_str());
    }
    else if (n == 0)
        Log(this, "NativeCallReceiver requeue chain ends in frame " + frame);
    Received();
}

} // namespace QueltSample

QUELT_SCRIPT_CLASS(QueltSample::NativeCallReceiver, "Assembly-CSharp.dll", "QueltSample", "NativeCallReceiver")
{
    using R = QueltSample::NativeCallReceiver;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&R::quitAfterMessages>("quitAfterMessages")
        .Field<&R::m_Received>("m_Received", scriptruntime::kFieldAttrPrivate)
        .Field<&R::m_RequeueStarted>("m_RequeueStarted", scriptruntime::kFieldAttrPrivate)
        .Method<&R::Construct>(".ctor")
        .Method<&R::Start>("Start")
        .Method<&R::OnNativeCall>("OnNativeCall", {"text"})
        .Method<&R::OnRequeue>("OnRequeue", {"count"})
        .Method<&R::OnWaitForNative>("OnWaitForNative", {"text"});
}
