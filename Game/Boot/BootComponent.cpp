#include "Game/Boot/BootComponent.h"

#include "Game/Boot/MessageTextFallback.h"
#include "Game/Core/EventCenter.h"
#include "Game/Core/EventKeys.h"
#include "Game/Net/Connection/ConnectionServices.h"
#include "Game/Script/LuaManager.h"
#include "Game/Script/ObjectRegistry.h"

namespace game {

std::vector<BootComponent::Step> BootComponent::DefaultSteps()
{
    return {
        [](std::function<void()> done) { ObjectRegistry::Instance()->Load(std::move(done)); },
        [](std::function<void()> done) { MessageTextFallback::Instance()->Load(std::move(done)); },
        [](std::function<void()> done) { LuaManager::Instance()->Init(std::move(done)); },
        [](std::function<void()> done) { ConfigTableLoader::Instance().LoadAll(std::move(done)); },
    };
}

namespace {
EventCallback<> ViewClosedCallback(BootComponent* self)
{
    return EventCallback<>::Bind<&BootComponent::OnLoadingViewClosed>(self);
}
} // namespace

BootComponent::~BootComponent()
{
    // The event must never reach a destroyed component.
    if (listening_)
        EventCenter::Instance()->RemoveListener(EventKeys::LoadingViewClosed, ViewClosedCallback(this));
}

void BootComponent::Start()
{
    StartHook();
    stepsDone = false;
    viewClosed = false;
    EventCenter& events = *EventCenter::Instance();
    events.RemoveListener(EventKeys::LoadingViewClosed, ViewClosedCallback(this));
    events.AddListener(EventKeys::LoadingViewClosed, ViewClosedCallback(this));
    listening_ = true;
    pendingSteps = 4;
    if (startupDone)
    {
        pendingSteps = 0;
        OnStepDone();
        return;
    }
    // A copy: a step may replace the list while it runs (tests do).
    const std::vector<Step> run = steps;
    std::weak_ptr<bool> alive = alive_;
    for (const Step& step : run)
        step([this, alive] {
            if (!alive.expired())
                OnStepDone();
        });
}

void BootComponent::OnStepDone()
{
    if (--pendingSteps > 0)
        return;
    startupDone = true;
    EventCenter::Instance()->Broadcast(EventKeys::LoadingFinished);
    CheckProceed(true, false);
}

void BootComponent::OnLoadingViewClosed() { CheckProceed(false, true); }

void BootComponent::CheckProceed(bool stepsDone_, bool viewClosed_)
{
    if (stepsDone_)
        stepsDone = true;
    if (viewClosed_)
        viewClosed = true;
    if (net::GameData::Instance().Relogin)
    {
        OpenFirstView();
        return;
    }
    if (!stepsDone || !viewClosed)
        return;
    std::weak_ptr<bool> alive = alive_;
    if (SplashView* splash = SplashView::Current())
        splash->Play([this, alive] {
            if (!alive.expired())
                OpenFirstView();
        });
}

void BootComponent::OpenFirstView()
{
    AssetCache& cache = AssetCache::Instance();
    if (UIViewPtr startup = cache.Get(kStartupViewName); startup && startup->alive)
        startup->SetVisible(false, true);
    // One shared stateless completion for every call.
    static const auto onLoaded = [](const UIViewPtr& view) {
        MainHud::Instance().AddToViewLayer(view);
        view->SetVisible(true, true);
    };
    cache.Load(kFirstViewName, onLoaded, kFirstViewFolder);
}

} // namespace game
