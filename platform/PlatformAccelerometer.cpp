/*
 * Finds an accelerometer through SDL, keeps either a sensor or a game controller open, and turns
 * its readings into the phone's units. Open has to succeed before Read has a source. Close
 * releases the handle and the SDL subsystems together, so Open can start afresh afterwards.
 */
#include "PlatformAccelerometer.h"

#include <SDL.h>

PlatformAccelerometer::~PlatformAccelerometer() {
    Close();
}

bool PlatformAccelerometer::Open() {
    if (IsOpen()) return true;
    if (!iSubsystems) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER) != 0) return false;
        iSubsystems = true;
    }
    for (int i = 0; i < SDL_NumSensors() && !lpSensor; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) lpSensor = SDL_SensorOpen(i);
    for (int i = 0; i < SDL_NumJoysticks() && !lpSensor && !lpController; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        // SDL leaves controller sensors off until they are enabled, so having one is not enough. A
        // controller that fails either test is closed at once and the search goes on.
        if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
            lpController = c;
        else
            SDL_GameControllerClose(c);
    }
    // With no source found, this gives back the subsystems started above, so a failed Open holds
    // nothing.
    if (!IsOpen()) Close();
    return IsOpen();
}

void PlatformAccelerometer::Close() {
    if (lpSensor) SDL_SensorClose(static_cast<SDL_Sensor*>(lpSensor));
    if (lpController) SDL_GameControllerClose(static_cast<SDL_GameController*>(lpController));
    lpSensor = lpController = nullptr;
    if (iSubsystems) SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER);
    iSubsystems = false;
}

bool PlatformAccelerometer::Read(double& x, double& y, double& z) {
    float ms2[3] = {0, 0, 0};
    if (lpSensor) {
        // Sensor values change only when SDL updates them; without this call the reading could be
        // an old one.
        SDL_SensorUpdate();
        if (SDL_SensorGetData(static_cast<SDL_Sensor*>(lpSensor), ms2, 3) != 0) return false;
    } else if (lpController) {
        SDL_GameControllerUpdate();
        if (SDL_GameControllerGetSensorData(static_cast<SDL_GameController*>(lpController), SDL_SENSOR_ACCEL,
                                            ms2, 3) != 0)
            return false;
    } else {
        return false;
    }
    ToGravity(ms2, x, y, z);
    return true;
}

// SDL reports the force that holds the device up (+g on z lying face up);
// the phone reports gravity itself (-1 on z).
void PlatformAccelerometer::ToGravity(const float ms2[3], double& x, double& y, double& z) {
    // Worked through for z: lying face up SDL gives about 9.80665, and -9.80665 / 9.80665 is -1.
    x = -ms2[0] / SDL_STANDARD_GRAVITY;
    y = -ms2[1] / SDL_STANDARD_GRAVITY;
    z = -ms2[2] / SDL_STANDARD_GRAVITY;
}
