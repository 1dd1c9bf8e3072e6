/*
 * Stores one fixed-function light and sends it to GL. Init names the GL light, SetDirection and
 * SetPosition only store values, and Update passes them on while the light is enabled.
 */
#include "ZQX3DLight.h"

void ZQX3DLight::Init(ZQX3DEnv* env, GLenum light) {
    lpEnv = env;
    iLightID = light;
}

int ZQX3DLight::Update() {
    if (!iEnable) return 0;
    ZQXGL::Enable(iLightID);
    // GL transforms the position by the modelview matrix current at this call, so that matrix must
    // be loaded first.
    ZQXGL::Lightxv(iLightID, GL_POSITION, iPosition);
    ZQXGL::Lightxv(iLightID, GL_AMBIENT, iAmbient);
    ZQXGL::Lightxv(iLightID, GL_DIFFUSE, iDiffuse);
    ZQXGL::Lightxv(iLightID, GL_SPECULAR, iSpecular);
    if (iUseAttenuation == 1) ZQXGL::Lightxv(iLightID, GL_CONSTANT_ATTENUATION, &iAttenuation);
    return 0;
}

void ZQX3DLight::SetDirection(GLfixed x, GLfixed y, GLfixed z) {
    // A fourth component of 0 makes GL treat the vector as a direction; SetPosition stores 65536
    // (1.0) there for a point in space.
    iPosition[0] = x, iPosition[1] = y, iPosition[2] = z, iPosition[3] = 0;
    iUseAttenuation = 0;
    iAttenuation = 65536;
}

void ZQX3DLight::SetPosition(GLfixed x, GLfixed y, GLfixed z, GLfixed attenuation) {
    iPosition[0] = x, iPosition[1] = y, iPosition[2] = z, iPosition[3] = 65536;
    iUseAttenuation = 1;
    iAttenuation = attenuation;
}
