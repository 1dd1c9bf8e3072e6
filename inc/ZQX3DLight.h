#pragma once
#include "ZQXGL.h"
#include "ZQXJSBinding.h"

class ZQX3DEnv;

// One fixed-function OpenGL ES light of a 3D layer. The layer embeds seven,
// initialised as GL_LIGHT1 to GL_LIGHT7, and updates them after loading the
// camera's matrices so that positions are taken in the current view. All
// values are 16.16.
class ZQX3DLight {
public:
    GLfixed iAttenuation = 0;                      // constant attenuation, sent only while iUseAttenuation is 1
    GLfixed iPosition[4] = {0, 0, 65536, 0};       // w 0: a direction (the default shines along +z); 1.0: a point
    GLfixed iAmbient[4] = {0, 0, 0, 65536};
    GLfixed iDiffuse[4] = {65536, 65536, 65536, 65536};
    GLfixed iSpecular[4] = {0, 0, 0, 65536};
    int iUseAttenuation = 1;
    int iEnable = 0;                               // non-zero: Update sets the light up
    GLenum iLightID = GL_LIGHT0;
    ZQX3DEnv* lpEnv = nullptr;
    ZQXObject* lpOwner = nullptr; // the layer the light is part of; not counted
    ZQXJSRoot iJSObj; // the "ZQX3DLight" object, made on demand, let go with the light

    void Init(ZQX3DEnv* env, GLenum light);
    // Enables the GL light and sends its position, colours and (when used)
    // attenuation; a disabled light sends nothing and is not switched off
    // here. 0.
    int Update();

    // A direction: w 0, no attenuation sent (kept at 1.0).
    void SetDirection(GLfixed x, GLfixed y, GLfixed z);
    // A point with the given constant attenuation.
    void SetPosition(GLfixed x, GLfixed y, GLfixed z, GLfixed attenuation);

    JSObject* GetJSObject(int create);
    JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
};
