#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/NewInputBackend.h"
#include "Runtime/Logging/LogAssert.h"

namespace iphone
{
namespace NewInput
{
using platform::UITouchObject;

void EngineViewScreenPosition(const UITouchObject& touch, float out[2])
{
    const platform::UIView* view = HostInputEngineView() ? HostInputEngineView() : touch.view;
    const platform::CGPoint p = HostToScreenPixels(touch.locationInView(view), view);
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
}

bool NewInputBackend::AllocateTouchId(const UITouchObject* touch, int32_t& id)
{
    if (m_TouchIds.count(touch))
        return false;
    // Ids count up and are not reused while the counter runs; 0 never names a touch.
    m_LastTouchId = m_LastTouchId == -1 ? 1 : m_LastTouchId + 1;
    id = m_LastTouchId;
    m_TouchIds.emplace(touch, id);
    return true;
}

bool NewInputBackend::ReleaseTouchId(const UITouchObject* touch, int32_t& id)
{
    auto it = m_TouchIds.find(touch);
    if (it == m_TouchIds.end())
        return false;
    id = it->second;
    m_TouchIds.erase(it);
    return true;
}

void NewInputBackend::ProcessTouches(const platform::UITouchSet& touches)
{
    for (const platform::UITouchObjectPtr& t : touches)
    {
        if (!t)
            continue;
        if (t->type == platform::UITouchTypeStylus)
        {
            ProcessStylus(*t);
            continue;
        }
        if (t->phase < 0 || t->phase > 4)
        {
            ErrorStringMsg("Unknown touch event: %d", t->phase);
            continue;
        }
        int32_t id = 0;
        uint8_t phase = 0;
        if (t->phase == platform::UITouchPhaseBegan)
        {
            if (!AllocateTouchId(t.get(), id))
            {
                ErrorString("Touch was already allocated");
                continue;
            }
            phase = 1;
        }
        else if (t->phase == platform::UITouchPhaseEnded || t->phase == platform::UITouchPhaseCancelled)
        {
            if (!ReleaseTouchId(t.get(), id))
            {
                ErrorString("Touch was already deallocated");
                continue;
            }
            phase = static_cast<uint8_t>(t->phase);
        }
        else
        {
            auto it = m_TouchIds.find(t.get());
            if (it != m_TouchIds.end())
            {
                id = it->second;
                phase = 2;
            }
            else
            {
                AllocateTouchId(t.get(), id);
                phase = 1;
            }
        }

        TouchEvent e{};
        e.header.type = kFourCCState;
        e.header.sizeInBytes = sizeof(TouchEvent);
        e.header.deviceId = static_cast<uint16_t>(m_TouchscreenId);
        e.header.time = InputTimeOfSample(t->timestamp);
        e.header.stateFormat = kFourCCTouch;
        e.state.touchId = id;
        EngineViewScreenPosition(*t, e.state.position);
        const bool forceTouch = platform::ScreenProperties(platform::UIScreen::mainScreen()).forceTouchCapability == 2;
        e.state.pressure = forceTouch ? static_cast<float>(t->force) : 1.0f;
        e.state.radius[0] = e.state.radius[1] = static_cast<float>(t->majorRadius);
        e.state.phase = phase;
        e.state.flags = t->type == platform::UITouchTypeIndirect ? 1 : 0;
        QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&e));
    }
}
} // namespace NewInput
} // namespace iphone
