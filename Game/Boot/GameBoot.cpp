#include "Game/Boot/GameBoot.h"

#include <memory>

#include "Game/Assets/PipelineGameAssets.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Boot/SdkManager.h"
#include "Game/Boot/StartupPanel.h"
#include "Game/Boot/WebService.h"
#include "Game/Net/Connection/ServerConnection.h"
#include "Game/Script/GameAssets.h"

namespace game {

void GameBoot::Install(const std::string& resourceFolder)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Tools and tests may have installed their own asset access.
    if (!GameAssets::Get())
        GameAssets::Set(std::make_shared<PipelineGameAssets>(resourceFolder));
    net::ServerConnection::Instance();
    UpdateManager::loadLoginScene = [] {
        if (LaunchFlow* launch = LaunchFlow::Instance())
            launch->EnterNextScene();
        else
            SceneLoader::Instance().LoadScene<LoginSceneController>(nullptr, 0, 10, true);
    };
    UpdateManager::connectToServer = [] {
        if (startup::StartupPanel::connect)
            startup::StartupPanel::connect();
    };
    SdkManager::connectionLost = [] { net::ServerConnection::Instance().HandleConnectionLost(); };
    SdkManager::sendText = [](const std::string& text) {
        if (auto& send = net::ServerConnection::Instance().Services().sendText)
            send(text);
    };
    net::ConnectionServices& services = net::ServerConnection::Instance().Services();
    if (!services.currentSceneId)
        services.currentSceneId = [] { return SceneLoader::Instance().CurrentKind(); };
    if (!services.showTip)
        services.showTip = [](const std::string& text) { TipUtil::Show(text); };
    net::SdkManager::Instance().onInit = [] { SdkManager::Instance().Init(); };
    net::SdkManager::Instance().onReportServer = [] { SdkManager::Instance().ReportSelectServer(); };
}

} // namespace game
