#pragma once

// Opens a URL with the desktop's opener (xdg-open), started directly with
// an argument vector: no shell ever reads the text. Text that does not start
// with a scheme (a letter, then letters, digits, '+', '-' or '.', then ':'),
// or that holds control characters, is refused, so it can never be taken
// for an option. The opener runs on its own; its exit is collected in the
// background.
namespace PlatformOpenURL {

// 0 when the opener was started, -1 when the text was refused or the opener
// could not be started.
int Open(const char* url);

// The check Open applies: 1 when the text may be opened.
int IsOpenable(const char* url);

} // namespace PlatformOpenURL
