#include "ZQXUIPage.h"

ZQXUIPage::ZQXUIPage(ZQXGenUIEnv* env) : ZQXUIDiv(env) {
    iClassID.dwLow = 5;
    iClip = 1;
}
