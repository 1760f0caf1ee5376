#pragma once

// Registers the alarm subsystem's built-in sound and images (":/sounds/alarm.wav",
// ":/images/..."). The library is static, so its resources are linked in only
// when something asks for them.
void initAlarmResources();
