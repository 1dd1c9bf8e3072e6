/*
 * Maps the first letter of a text, in either case, to an axis or shake code.
 */
#include "ZQXAccelerometer.h"

int AccelerometerCallback::AxisOf(const ZQXString& text) {
    // Empty text gives 0, which matches no case and ends as kNone.
    switch (text.Len() > 0 ? (*text)[0] : 0) {
    case 'X':
    case 'x':
        return kX;
    case 'Y':
    case 'y':
        return kY;
    case 'Z':
    case 'z':
        return kZ;
    case 'S':
    case 's':
        return kShake;
    default:
        return kNone;
    }
}
