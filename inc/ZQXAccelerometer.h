#pragma once
#include <cstdint>
#include <mutex>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXPhoneExtras;

// One tilt-to-key binding.
class AccelerometerCallback : public ZQXObject {
public:
    enum { kNone = 0, kY = 1, kZ = 2, kX = 3, kShake = 4 };

    int32_t iAxis = kNone;
    int32_t iKey = 0;
    double dThreshold = 0.0; // in g
    int32_t iMode = 0;       // 0: down when rising through; else down when falling through

    // The axis named by the first unit of text: x, y, z, s (shake) in
    // either case; anything else (and empty text) is none.
    static int AxisOf(const ZQXString& text);

    void Free() override {}
    void Releasei() override { delete this; }
};

// What receives the device's readings.
class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(double x, double y, double z) = 0;
};

// The device's one accelerometer: the platform's readings (a sensor, the
// input script or emulation keys) reach the delegate while one is set.
class UIAccelerometer {
public:
    static UIAccelerometer* sharedAccelerometer();

    void setUpdateInterval(double seconds);
    double updateInterval();
    // The delegate is told under the accelerometer's lock, so once it is
    // replaced (or cleared) the old one is not being called.
    void setDelegate(AccelerometerDelegate* delegate);
    AccelerometerDelegate* delegate();
    // Clears the delegate and stops the readings when it is still d.
    void resignDelegate(AccelerometerDelegate* d, double stoppedInterval);

    // A reading of the platform (main thread): to the delegate, if any.
    void Deliver(double x, double y, double z);
    // True when a source that is polled should read now (a delegate is set
    // and an interval has passed since the last time it was due).
    bool Due(long long nowMs);

private:
    std::mutex iLock;
    AccelerometerDelegate* lpDelegate = nullptr;
    double dInterval = 999999.0;
    long long iNextDueMs = 0;
};

// The engine's accelerometer delegate: readings go to the engine's tilt
// bindings.
class Accelerometer : public AccelerometerDelegate {
public:
    explicit Accelerometer(ZQXPhoneExtras* engine) : lpEngine(engine) {}
    // No reading reaches an engine that is gone.
    ~Accelerometer() override;

    // 20 readings a second to this delegate.
    void Start();
    // No readings.
    void Stop();

    void accelerometerDidAccelerate(double x, double y, double z) override;

    ZQXPhoneExtras* lpEngine;
};
