#include "ZQXHeadlessApp.h"

#include "ZQXDebug.h"

int ZQXHeadlessApp::SetOrientationMode(int mode) {
    if (mode == 1 || mode == 2) iOrientation = mode;
    return 0;
}

// Without a desktop there is nothing to open the URL with: the line tells
// what a desktop run would have opened.
void ZQXHeadlessApp::ShellExec(const ZQXString& url) {
    ZQXDebug::DPF(6, ZQX_T("shellExec (headless, not opened): %s"), url);
}

void ZQXHeadlessApp::Alert(const ZQXString& text) {
    ZQXDebug::DPF(6, ZQX_T("alert: %s"), text);
}
