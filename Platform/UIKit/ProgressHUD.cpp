#include "Platform/UIKit/ProgressHUD.h"

#include "Platform/Foundation/MainQueue.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_RecordMutex;
std::vector<ProgressHUD::Record> g_Records;
std::vector<std::weak_ptr<ProgressHUD>> g_Live;
std::uint64_t g_NextId = 1;
constexpr std::size_t kMaxRecords = 1000;

ProgressHUD::Record* FindRecord(std::uint64_t id)
{
    for (auto& r : g_Records)
        if (r.id == id)
            return &r;
    return nullptr;
} // HUDs whose settings may still change
double Now() { return MainQueue().GetClock().Now(); }
} // namespace

ProgressHUD::ProgressHUD() : m_Label(std::make_shared<UILabel>()) { addSubview(m_Label); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(UIView& view, bool animated)
{
    auto hud = std::make_shared<ProgressHUD>();
    hud->setFrame(view.bounds());
    view.addSubview(hud);
    Record r;
    r.view = &view;
    r.shownAnimated = animated;
    r.shownAt = Now();
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    r.id = g_NextId++;
    hud->m_RecordId = r.id;
    // The record is for looking back at recent HUDs, not a growing log.
    if (g_Records.size() >= kMaxRecords)
        g_Records.erase(g_Records.begin(), g_Records.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    g_Records.push_back(r);
    std::erase_if(g_Live, [](const auto& w) { return w.expired(); });
    g_Live.push_back(hud);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const UIView& view)
{
    const auto& subs = view.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it); hud && !hud->m_Hidden)
            return hud;
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const UIView& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimated(animated);
    return true;
}

const std::vector<ProgressHUD::Record>& ProgressHUD::records()
{
    std::vector<std::shared_ptr<ProgressHUD>> live;
    {
        std::lock_guard<std::mutex> lock(g_RecordMutex);
        for (auto& w : g_Live)
            if (auto h = w.lock())
                live.push_back(h);
    }
    for (auto& h : live)
        if (!h->m_Hidden)
            h->Sync();
    return g_Records;
}

void ProgressHUD::clearRecords()
{
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    g_Records.clear();
    g_Live.clear();
}

ProgressHUD::~ProgressHUD()
{
    if (!m_Hidden)
        Sync();
}

void ProgressHUD::Sync() const
{
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    Record* found = FindRecord(m_RecordId);
    if (!found)
        return;
    Record& r = *found;
    r.text = m_Label->text;
    r.mode = mode;
    r.labelColor = m_Label->textColor;
    r.contentColor = contentColor;
    r.bezelColor = bezelColor;
    r.bezelStyle = bezelStyle;
    r.customImage.clear();
    if (auto iv = std::dynamic_pointer_cast<UIImageView>(customView); iv && iv->image)
        r.customImage = iv->image->source();
}

const ProgressHUD::Record& ProgressHUD::record() const
{
    Sync();
    static const Record empty;
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    const Record* r = FindRecord(m_RecordId);
    return r ? *r : empty;
}

void ProgressHUD::hideAnimated(bool animated)
{
    if (m_Hidden)
        return;
    Sync();
    m_Hidden = true;
    hidden = true;
    {
        std::lock_guard<std::mutex> lock(g_RecordMutex);
        if (Record* r = FindRecord(m_RecordId)) {
            r->hidden = true;
            r->hiddenAnimated = animated;
            r->hiddenAt = Now();
        }
    }
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
}

void ProgressHUD::hideAnimatedAfterDelay(bool animated, double delaySeconds)
{
    Sync();
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    DispatchMainAfter(delaySeconds, [weak, animated] {
        if (auto hud = weak.lock())
            hud->hideAnimated(animated);
    });
}

std::shared_ptr<EmptyStateView> EmptyStateView::emptyViewWithImage(UIImagePtr image, std::string title,
                                                                   std::string detail)
{
    auto v = std::make_shared<EmptyStateView>();
    v->image = std::move(image);
    v->titleText = std::move(title);
    v->detailText = std::move(detail);
    return v;
}

} // namespace platform
