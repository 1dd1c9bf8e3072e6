// The script services are there, and a widget script cannot delete outside
// the engine's folders.
[typeof System, typeof Security, typeof Dialogs, typeof WidgetUtil,
 WidgetUtil.deleteFile("/etc/hostname") ? "deleted" : "refused"].join(",");
