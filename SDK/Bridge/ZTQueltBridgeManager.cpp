#include "SDK/Bridge/ZTQueltBridgeManager.h"

#include "Platform/NativeMessages/NativeMessageEntry.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

extern "C" void ZTCallNative(const char* funcName, const char* strData)
{
    ztbridge::ConsoleLog("xxxxxxxx");
    if (funcName == nullptr || funcName[0] == '\0')
        return;
    std::optional<std::string> name(funcName);
    // A name that is no UTF-8 text is no name.
    if (!ztbridge::IsValidUTF8(*name))
        name.reset();
    std::string data;
    if (strData != nullptr && strData[0] != '\0') {
        data = strData;
        if (!ztbridge::IsValidUTF8(data))
            data.clear();
    }
    ZTQueltBridgeManager::Instance().OnCall(name, data);
}

ZTQueltBridgeManager& ZTQueltBridgeManager::Instance()
{
    static ZTQueltBridgeManager* manager = new ZTQueltBridgeManager();
    return *manager;
}

std::shared_ptr<ZTBaseSdkProxy> ZTQueltBridgeManager::queltDelegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate.lock();
}

void ZTQueltBridgeManager::setQueltDelegate(const std::shared_ptr<ZTBaseSdkProxy>& proxy)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = proxy;
}

void ZTQueltBridgeManager::OnCall(const std::optional<std::string>& name, const std::string& data)
{
    auto proxy = queltDelegate();
    if (!proxy || !name || name->empty())
        return;
    // The one-argument form wins over the form with an answer block.
    if (auto method = proxy->findOneArgMethod(*name)) {
        (*method)(*proxy, data);
        return;
    }
    if (auto method = proxy->findCallbackMethod(*name)) {
        std::string captured = *name;
        ZTAnswerBlock block = [captured](const std::string& result) {
            ZTQueltBridgeManager::Instance().CallQuelt(captured, result);
        };
        (*method)(*proxy, data, std::move(block));
    }
}

std::string ZTQueltBridgeManager::AnswerMessage(const std::string& name, const std::string& result)
{
    platform::Value message = platform::Value::object();
    message["funcName"] = name;
    message["strData"] = result;
    return ZTSdkProxyUtility::Json_DicToString(message);
}

void ZTQueltBridgeManager::CallQuelt(const std::string& name, const std::string& result)
{
    std::string text = AnswerMessage(name, result);
    if (!NativeMessageEntryAvailable()) {
        ztbridge::ConsoleLog("ZTQueltBridgeManager: no message queue, answer to " + name + " dropped");
        return;
    }
    QueueSendMessage(kObjectName, kMethodName, text.c_str());
}
