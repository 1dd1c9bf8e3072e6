/*
 * Starts and stops the shared accelerometer for this object and forwards each reading to the
 * engine.
 */
#include "ZQXAccelerometer.h"
#include "ZQXPhoneExtras.h"

namespace {

const double kReadingInterval = 0.05; // 20 readings a second
// About eleven and a half days in seconds, so readings practically cease.
const double kStoppedInterval = 999999.0;

} // namespace

Accelerometer::~Accelerometer() {
    // The accelerometer is shared, so it must not keep a destroyed object as its delegate.
    UIAccelerometer::sharedAccelerometer()->resignDelegate(this, kStoppedInterval);
}

void Accelerometer::Start() {
    UIAccelerometer* shared = UIAccelerometer::sharedAccelerometer();
    shared->setUpdateInterval(kReadingInterval);
    shared->setDelegate(this);
}

void Accelerometer::Stop() {
    UIAccelerometer* shared = UIAccelerometer::sharedAccelerometer();
    shared->setUpdateInterval(kStoppedInterval);
    shared->setDelegate(nullptr);
}

void Accelerometer::accelerometerDidAccelerate(double x, double y, double z) {
    lpEngine->OnAccelerometer(x, y, z);
}
