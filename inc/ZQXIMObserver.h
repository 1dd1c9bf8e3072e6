#pragma once
#include "ZQXString.h"

// The client of an edit through the platform's input method: the
// application tells it every change of the edited text, on the engine
// thread.
class ZQXIMObserver {
public:
    virtual int InputChange(const ZQXString& text) = 0;

protected:
    ~ZQXIMObserver() = default;
};
