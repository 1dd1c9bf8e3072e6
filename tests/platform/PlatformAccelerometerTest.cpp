/*
 * Checks how accelerometer forces in m/s² become gravity in units of g, and what a reader without
 * a source does.
 */
#include "PlatformAccelerometer.h"

#include <gtest/gtest.h>

TEST(PlatformAccelerometer, SdlForcesBecomeThePhonesGravity) {
    const struct {
        float ms2[3];
        double x, y, z;
    } rows[] = {
        {{0.0f, 0.0f, 9.80665f}, 0, 0, -1},  // face up
        {{0.0f, -9.80665f, 0.0f}, 0, 1, 0},  // upside down on its top edge
        {{4.903325f, 0.0f, 0.0f}, -0.5, 0, 0},
    };
    // Each axis is divided by 9.80665 and its sign flipped: 4.903325 becomes -0.5.
    for (const auto& r : rows) {
        double x, y, z;
        PlatformAccelerometer::ToGravity(r.ms2, x, y, z);
        EXPECT_NEAR(x, r.x, 1e-6);
        EXPECT_NEAR(y, r.y, 1e-6);
        EXPECT_NEAR(z, r.z, 1e-6);
    }
}

TEST(PlatformAccelerometer, NoSourceGivesNoReading) {
    PlatformAccelerometer a;
    // The sevens show whether a failed Read touches its outputs.
    double x = 7, y = 7, z = 7;
    EXPECT_FALSE(a.Read(x, y, z));
    EXPECT_EQ(x, 7);
    a.Close(); // harmless when never opened
    EXPECT_FALSE(a.IsOpen());
}
