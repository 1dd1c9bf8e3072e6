#pragma once

class ZQXGenScriptHost;

// Makes the script host define "Dialogs", "System" (with "Security" and
// "AdSystem") and "WidgetUtil" in every runtime it starts.
void zqxInstallScriptServices(ZQXGenScriptHost* host);
