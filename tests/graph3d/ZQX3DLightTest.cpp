// Lights: what each one sends to GL.
#include <gtest/gtest.h>

#include "ZQX3DLight.h"

namespace {

// Sets up lights, calls Update and compares the recorded GL calls with expected glLightxv calls
// built here. A light sends nothing until iEnable is set; then glEnable comes first and the
// position second, which is why the tests look at index 1.
ZQXGLCall Light(GLenum id, GLenum pname, std::vector<int64_t> values) {
    std::vector<int64_t> args{id, pname};
    args.insert(args.end(), values.begin(), values.end());
    return ZQXGLCall{"glLightxv", args};
}

TEST(ZQX3DLightTest, AFreshLightSendsNothing) {
    ZQX3DLight light;
    light.Init(nullptr, GL_LIGHT3);
    ZQXGLRecorder rec;
    EXPECT_EQ(light.Update(), 0);
    EXPECT_EQ(rec.Text(), "");
}

TEST(ZQX3DLightTest, AnEnabledDefaultLightSendsItsDefaults) {
    ZQX3DLight light;
    light.Init(nullptr, GL_LIGHT1);
    light.iEnable = 1;
    ZQXGLRecorder rec;
    light.Update();
    const std::vector<ZQXGLCall> want = {
        ZQXGLCall{"glEnable", {GL_LIGHT1}},
        Light(GL_LIGHT1, GL_POSITION, {0, 0, 65536, 0}),
        Light(GL_LIGHT1, GL_AMBIENT, {0, 0, 0, 65536}),
        Light(GL_LIGHT1, GL_DIFFUSE, {65536, 65536, 65536, 65536}),
        Light(GL_LIGHT1, GL_SPECULAR, {0, 0, 0, 65536}),
        Light(GL_LIGHT1, GL_CONSTANT_ATTENUATION, {0}),
    };
    EXPECT_EQ(rec.Calls(), want);
}

// The fourth position value is 0 for a direction and 1.0 for a point. That value does not decide
// whether attenuation is sent: the default light is a direction too, yet sends its 0. SetDirection
// leaves iAttenuation at 65536, and no attenuation call follows.
TEST(ZQX3DLightTest, DirectionsSendNoAttenuationPointsDo) {
    ZQX3DLight light;
    light.Init(nullptr, GL_LIGHT7);
    light.iEnable = 1;
    light.SetDirection(1, 2, 3);
    ZQXGLRecorder rec;
    light.Update();
    EXPECT_EQ(rec.Named("glLightxv").size(), 4u);
    EXPECT_EQ(rec.Calls()[1], Light(GL_LIGHT7, GL_POSITION, {1, 2, 3, 0}));
    EXPECT_EQ(light.iAttenuation, 65536);
    rec.Clear();
    light.SetPosition(4, 5, 6, 32768);
    light.Update();
    EXPECT_EQ(rec.Calls()[1], Light(GL_LIGHT7, GL_POSITION, {4, 5, 6, 65536}));
    EXPECT_EQ(rec.Calls().back(), Light(GL_LIGHT7, GL_CONSTANT_ATTENUATION, {32768}));
    // Switching off stops the calls; the GL light is left as it was.
    rec.Clear();
    light.iEnable = 0;
    light.Update();
    EXPECT_EQ(rec.Text(), "");
}

} // namespace
