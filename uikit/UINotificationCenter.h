#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Named notifications on the main thread: observers register a handler for
// a name and are removed with everything they observe.
class UINotificationCenter {
public:
    // The application's activity, posted by the host from window focus and
    // minimising.
    static const char* const kWillResignActive; // "UIApplicationWillResignActiveNotification"
    static const char* const kDidBecomeActive;  // "UIApplicationDidBecomeActiveNotification"
    static const char* const kKeyboardWillShow; // "UIKeyboardWillShowNotification"
    static const char* const kKeyboardWillHide; // "UIKeyboardWillHideNotification"
    static const char* const kOrientationDidChange; // "UIDeviceOrientationDidChangeNotification"

    static UINotificationCenter* DefaultCenter();

    void AddObserver(const void* observer, const std::string& name, std::function<void()> handler);
    void RemoveObserver(const void* observer);
    // Calls the handlers of name, in the order they were added; a handler
    // may add or remove observers.
    void Post(const std::string& name);
    int ObserverCount(const std::string& name) const;

private:
    struct Entry {
        const void* observer;
        std::string name;
        std::function<void()> handler;
        int serial;
    };
    mutable std::recursive_mutex iLock;
    std::vector<Entry> iEntries;
    int iSerial = 0;
};
