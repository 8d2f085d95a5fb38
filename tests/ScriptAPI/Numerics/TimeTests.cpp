// Script-side Time over the engine's time manager: the capture frame rate
// rounds half to even and converts both ways through the capture step; a
// negative time scale is refused with a log and the step setters clamp.
#include "NumericsFixture.h"

#include "ScriptAPI/Core/QueltEngineTime.h"

namespace QE = QueltEngine;

TEST_F(NumericsTest, CaptureFramerateRoundsHalfToEvenThroughTheCaptureStep)
{
    struct Case { float step; int32_t rate; };
    // Steps whose reciprocal is exactly a half in floats: 2.5, 1.5, 0.5, -2.5.
    const Case cases[] = {{0.0f, 0}, {0.4f, 2}, {2.0f / 3.0f, 2}, {2.0f, 0}, {-0.4f, -2}, {1.0f / 60.0f, 60}};
    for (const Case& c : cases) {
        QE::Time::set_captureDeltaTime(c.step);
        EXPECT_EQ(QE::Time::get_captureFramerate(), c.rate) << c.step;
    }
    QE::Time::set_captureFramerate(60);
    EXPECT_EQ(QE::Time::get_captureDeltaTime(), 1.0f / 60.0f);
    QE::Time::set_captureFramerate(-30);
    EXPECT_EQ(QE::Time::get_captureDeltaTime(), -1.0f / 30.0f);
    EXPECT_EQ(QE::Time::get_captureFramerate(), -30);
    QE::Time::set_captureFramerate(0);
    EXPECT_EQ(QE::Time::get_captureDeltaTime(), 0.0f);
}

TEST_F(NumericsTest, TimeSettersKeepTheEnginesRules)
{
    QE::Time::set_timeScale(2.0f);
    QE::Time::set_timeScale(-1.0f);
    EXPECT_EQ(QE::Time::get_timeScale(), 2.0f) << "a negative scale changes nothing";
    bool logged = false;
    for (const std::string& m : Messages())
        logged |= m.find("Time.timeScale is out of range") != std::string::npos;
    EXPECT_TRUE(logged);
    QE::Time::set_fixedDeltaTime(100.0f);
    EXPECT_EQ(QE::Time::get_fixedDeltaTime(), 10.0f);
    EXPECT_GE(QE::Time::get_maximumDeltaTime(), 10.0f);
    QE::Time::set_fixedDeltaTime(0.02f);
    QE::Time::set_maximumParticleDeltaTime(0.0f);
    EXPECT_EQ(QE::Time::get_maximumParticleDeltaTime(), 0.02f);
    EXPECT_GE(QE::Time::get_frameCount(), 0);
}
