#pragma once
// Game controllers as the classic input's joysticks: controller i of the
// framework's list is joystick i + 1; once per frame its axes and buttons are
// written to the input manager's joystick table and key states, and the
// buttons of all controllers together to the generic "joystick button %d" keys.
#include "Runtime/Core/Containers/String.h"

#include <vector>

// Once per process: the controller class and the generic button keys.
void InitJoysticks();
void PollJoysticks();
// Empties the list, then one name per connected controller, in list order:
// "[extended|basic,wired|wireless|unknown] joystick N by <vendor>".
void HostJoystickNames(std::vector<core::string>& names);

// The shortest rotation (x, y, z, w) turning direction a into direction b.
void ShortestArcRotation(const float a[3], const float b[3], float out[4]);
// Forgets the pause flags and the derived-rotation memory (tests).
void ResetJoysticksForTesting();
