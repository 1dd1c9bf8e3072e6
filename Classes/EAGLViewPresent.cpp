#include "EAGLView.h"
#include "PlatformGL.h"
#include "PlatformWindow.h"
#include "ZQXPowerOfTwo.h"

namespace {

// GL state the presenting pass changes and puts back, so the engine's own
// drawing finds it as it left it.
struct SavedState {
    GLboolean texture2D, blend, depthTest, scissor, vertexArray, texCoordArray, colorArray;
    GLint binding;
    SavedState() {
        texture2D = glIsEnabled(GL_TEXTURE_2D);
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        colorArray = glIsEnabled(GL_COLOR_ARRAY);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    }
    static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
    static void SetArray(GLenum cap, GLboolean on) {
        on ? glEnableClientState(cap) : glDisableClientState(cap);
    }
    ~SavedState() {
        Set(GL_TEXTURE_2D, texture2D);
        Set(GL_BLEND, blend);
        Set(GL_DEPTH_TEST, depthTest);
        Set(GL_SCISSOR_TEST, scissor);
        SetArray(GL_VERTEX_ARRAY, vertexArray);
        SetArray(GL_TEXTURE_COORD_ARRAY, texCoordArray);
        SetArray(GL_COLOR_ARRAY, colorArray);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    }
};

} // namespace

// The picture is drawn into the view's own framebuffer; presenting copies it
// into a texture and draws that on the window, turned upright when the
// application runs in landscape, as large as the window allows with its
// aspect kept.
void EAGLView::Present() {
    if (!viewFramebuffer || backingWidth <= 0 || backingHeight <= 0) return;
    SavedState saved;
    if (!iPresentTex) {
        GLuint name = 0;
        glGenTextures(1, &name);
        iPresentTex = name;
        iPresentTexW = ZQXPowerOfTwoAtLeast(backingWidth);
        iPresentTexH = ZQXPowerOfTwoAtLeast(backingHeight);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, iPresentTexW, iPresentTexH, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    lpFBO->BindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
    glBindTexture(GL_TEXTURE_2D, iPresentTex);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, backingWidth, backingHeight);

    lpFBO->BindFramebuffer(GL_FRAMEBUFFER_OES, context->PresentFramebuffer());
    // A window of another shape than the picture shows it letterboxed.
    const int dw = context->DrawableWidth(), dh = context->DrawableHeight();
    const PictureBox box = Fit(PresentedMode(), dw, dh, backingWidth, backingHeight);
    if (box.w != dw || box.h != dh) {
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, dw, dh);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    glViewport(box.x, dh - box.y - box.h, box.w, box.h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST); // the canvas's clip is in backing pixels
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    const float s = float(backingWidth) / float(iPresentTexW);
    const float t = float(backingHeight) / float(iPresentTexH);
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Window corners: bottom-left, bottom-right, top-left, top-right.
    const float upright[] = {0, 0, s, 0, 0, t, s, t};
    const float turned[] = {s, 0, s, t, 0, 0, 0, t};
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, PresentedMode() == 2 ? turned : upright);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    context->Present();
    lpFBO->BindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
    glViewport(0, 0, backingWidth, backingHeight);
}
