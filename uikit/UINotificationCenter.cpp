/*
 * Keeps a list of named handlers and calls those that match a posted name, in the order they were
 * added. A recursive mutex guards the list, but handlers run outside the hold that Post takes, so
 * they can add and remove observers themselves.
 */
#include "UINotificationCenter.h"

#include <algorithm>

const char* const UINotificationCenter::kWillResignActive = "UIApplicationWillResignActiveNotification";
const char* const UINotificationCenter::kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
const char* const UINotificationCenter::kKeyboardWillShow = "UIKeyboardWillShowNotification";
const char* const UINotificationCenter::kKeyboardWillHide = "UIKeyboardWillHideNotification";
const char* const UINotificationCenter::kOrientationDidChange = "UIDeviceOrientationDidChangeNotification";

UINotificationCenter* UINotificationCenter::DefaultCenter() {
    static UINotificationCenter center;
    return &center;
}

void UINotificationCenter::AddObserver(const void* observer, const std::string& name, std::function<void()> handler) {
    // The serial identifies one registration, since the same observer may register several times,
    // even under one name.
    std::lock_guard<std::recursive_mutex> hold(iLock);
    iEntries.push_back({observer, name, std::move(handler), ++iSerial});
}

void UINotificationCenter::RemoveObserver(const void* observer) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    // Removes all of the observer's entries, whatever their names.
    iEntries.erase(std::remove_if(iEntries.begin(), iEntries.end(),
                                  [observer](const Entry& e) { return e.observer == observer; }),
                   iEntries.end());
}

void UINotificationCenter::Post(const std::string& name) {
    // Noting serials first means handlers added during this post wait for the next one, and
    // changes to the list can't upset the loop.
    std::vector<int> serials;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        for (const Entry& e : iEntries)
            if (e.name == name) serials.push_back(e.serial);
    }
    for (int serial : serials) {
        std::function<void()> handler;
        {
            std::lock_guard<std::recursive_mutex> hold(iLock);
            auto it = std::find_if(iEntries.begin(), iEntries.end(), [serial](const Entry& e) { return e.serial == serial; });
            if (it == iEntries.end()) continue; // removed by an earlier handler
            // The copy keeps the handler alive even if it removes its own entry while running.
            handler = it->handler;
        }
        handler();
    }
}

int UINotificationCenter::ObserverCount(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return int(std::count_if(iEntries.begin(), iEntries.end(), [&](const Entry& e) { return e.name == name; }));
}
