#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/NewInputBackend.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>

namespace iphone
{
namespace NewInput
{
void NewInputBackend::ProcessStylus(const platform::UITouchObject& touch)
{
    PenState& pen = m_PenEvent.state;
    switch (touch.phase)
    {
        case platform::UITouchPhaseBegan:
        case platform::UITouchPhaseMoved:
        case platform::UITouchPhaseStationary: pen.buttons |= 1; break;
        case platform::UITouchPhaseEnded:
        case platform::UITouchPhaseCancelled: pen.buttons &= static_cast<uint16_t>(~1u); break;
        default: ErrorStringMsg("Unknown stylus event: %d", touch.phase); break;
    }
    EngineViewScreenPosition(touch, pen.position);
    const platform::UIView* view = HostInputEngineView() ? HostInputEngineView() : touch.view;
    const double altitude = touch.altitudeAngle, azimuth = touch.azimuthAngleInView(view);
    pen.tilt[0] = static_cast<float>(std::cos(altitude) * std::cos(azimuth));
    pen.tilt[1] = static_cast<float>(std::cos(altitude) * std::sin(azimuth));
    pen.pressure = touch.maximumPossibleForce > 0 ? static_cast<float>(touch.force / touch.maximumPossibleForce) : 0.0f;
    m_PenEvent.header.time = InputTimeOfSample(touch.timestamp);
    // Without a registered pen the event has no header and the module refuses it.
    QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&m_PenEvent));
}
} // namespace NewInput
} // namespace iphone
