#pragma once
#include "ZQXString.h"

// Whether a script's text may be handed to the desktop's URL opener: it must
// start with a scheme (a letter, then letters, digits, '+', '-' or '.',
// then ':'), must not start with '-' (an opener would take it for an option)
// and must hold no control characters. 1 when it may.
int zqxIsOpenableURL(const ZQXString& url);
