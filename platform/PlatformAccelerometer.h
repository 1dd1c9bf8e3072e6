#pragma once

// The device's accelerometer through SDL: a sensor of the accelerometer
// kind when there is one, else a game controller with an accelerometer.
// Readings are in units of gravity with the phone's signs (a device lying
// face up reads 0, 0, -1). Main thread only.
class PlatformAccelerometer {
public:
    PlatformAccelerometer() = default;
    ~PlatformAccelerometer();
    PlatformAccelerometer(const PlatformAccelerometer&) = delete;
    PlatformAccelerometer& operator=(const PlatformAccelerometer&) = delete;

    // Finds and opens a source: true when there is one.
    bool Open();
    void Close();
    bool IsOpen() const { return lpSensor || lpController; }
    // The latest reading: true with x, y, z set, false when there is none.
    bool Read(double& x, double& y, double& z);

    // SDL's metres per second squared, as the phone reports them.
    static void ToGravity(const float ms2[3], double& x, double& y, double& z);

private:
    bool iSubsystems = false;
    void* lpSensor = nullptr;
    void* lpController = nullptr;
};
