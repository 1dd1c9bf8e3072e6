#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"

// One program step from entry i. Jumps wrap at the program's end; a jump
// to a negative entry, a program without entries, and commands that jump
// round without reaching a frame within StepLimit() looks end the program
// (-1) instead of reading outside it or spinning.
int ZQXUISprite::ToNext(int i, ZQXUISpriteDIV* item) {
    ZQXRef<ZQXUISprite> hold = zqxProtect(this); // a NOTIFY callback may drop the sprite
    const auto wrap = [this](int j) { return j >= iProgram.Num() ? 0 : j; };
    int result = -1;
    int j = wrap(i + 1);
    for (int looks = 0; looks < StepLimit(); ++looks) {
        int e = 0;
        if (!Entry(j, e)) break;
        if (e >= 0) {
            result = j;
            break;
        }
        if (e == SKIP) {
            result = j;
            break;
        }
        if (e == STAY) {
            result = i;
            break;
        }
        int arg = 0;
        if (e == GOTO || e == SHIFT || e == STAYFOR) {
            if (!Entry(wrap(j + 1), arg)) break;
        }
        if (e == GOTO) {
            j = wrap(arg);
        } else if (e == SHIFT) {
            j = wrap(i + arg);
        } else if (e == STAYFOR) {
            if (item->iStayCount < arg) {
                ++item->iStayCount;
                result = i;
                break;
            }
            item->iStayCount = 0;
            j = wrap(wrap(j + 1) + 1);
        } else if (e == NOTIFY) {
            j = wrap(j + 1);
            if (item->HasCallback()) {
                ZQXRef<ZQXUISpriteDIV> itemHold = zqxProtect(item); // its NOTIFY callback may drop it
                JSContext* cx = lpUIEnv->GetJSCX();
                JS::RootedValue rval(cx);
                const bool stay = item->CallCallback(&rval) == 0 && rval.isInt32() && rval.toInt32() == 1;
                const int index = item->iIndex;
                if (stay) {
                    result = index;
                    break;
                }
            }
        } else {
            break; // STOP and every value below SKIP
        }
    }
    return result;
}
