/*
 * Gives a UI box its own 3D drawing area inside the 2D canvas. EnterCQD saves the viewport and
 * projection, sets up the box's viewport and pushes the modelview matrix; ExitCQD puts these back,
 * so the two calls must come in pairs.
 */
#include "ZQXUI3DDiv.h"

#include "ZQX3DEnv.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"

ZQXUI3DDiv* ZQXUI3DDiv::Create(ZQXGenUIEnv* env) {
    return new ZQXUI3DDiv(env);
}

JSObject* ZQXUI3DDiv::GetJSObject(int create) {
    JSObject* obj = ZQXUIDiv::GetJSObject(create);
    if (!obj) return nullptr;
    JSContext* cx = lpEnv->GetJSCX();
    JS::RootedObject self(cx, obj);
    if (!JS_DefineProperty(cx, self, "DRIVER", 1, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    return self;
}

int ZQXUI3DDiv::EnterCQD(ZQXCanvas*, ZQXPoint& point) {
    ZQXGL::GetIntegerv(GL_VIEWPORT, iSavedViewport);
    ZQXGL::GetFixedv(GL_PROJECTION_MATRIX, iSavedProjection);
    ZQXGL::Disable(GL_DEPTH_TEST);
    ZQX3DEnv* env = lpEnv->Get3DEnv();
    if (env) env->SetRenderStyle(0, 1);
    ZQXGL::Viewport(point.x, point.y, iSize.w, iSize.h);
    const unsigned long c = dwBackGroundColor;
    // The test ignores the top byte: 0xFF000000 clears only depth and leaves the pixels already
    // drawn.
    if (!(c & 0xFFFFFFu)) {
        ZQXGL::Clear(GL_DEPTH_BUFFER_BIT);
    } else {
        // GLfixed is 16.16, so a channel shifted by 8 lands just below 1.0: 0xFF becomes 0xFF00,
        // or 65280/65536.
        ZQXGL::ClearColorx(GLfixed((c >> 16) & 0xFF) << 8, GLfixed((c >> 8) & 0xFF) << 8, GLfixed(c & 0xFF) << 8,
                      GLfixed((c >> 24) & 0xFF) << 8);
        ZQXGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ZQXGL::Enable(GL_DEPTH_TEST);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PushMatrix();
    // The 2D canvas may have bound another texture since the last 3D draw.
    if (env) env->MarkTextureUnknown();
    return 0;
}

int ZQXUI3DDiv::ExitCQD(ZQXCanvas*, ZQXPoint&) {
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PopMatrix();
    ZQXGL::Disable(GL_DEPTH_TEST);
    ZQXGL::Viewport(iSavedViewport[0], iSavedViewport[1], iSavedViewport[2], iSavedViewport[3]);
    // LoadMatrixx acts on the current matrix mode, hence the switch to projection and back.
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::LoadMatrixx(iSavedProjection);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    return 0;
}
