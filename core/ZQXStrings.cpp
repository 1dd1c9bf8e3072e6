/*
 * Splits a text into this list, joins the list into one text, and takes items off its end.
 */
#include "ZQXString.h"

int ZQXStrings::SplitFm(const ZQXString& text, const ZQXString& sep) {
    Free();
    const int step = sep.Len();
    if (step == 0) {
        AddItem(text);
        return 0;
    }
    int pos = 0;
    // Neighbouring separators give empty items: "a,,b" split at "," becomes "a", "" and "b".
    for (int at; (at = text.IndexOf(sep, pos)) >= 0; pos = at + step)
        AddItem(text.Substring(pos, at));
    AddItem(text.Substring(pos, text.Len()));
    return 0;
}

ZQXString ZQXStrings::JoinTo(const ZQXString& sep) const {
    if (Num() == 0) return ZQXString();
    ZQXString joined((*this)[0]);
    for (int i = 1; i < Num(); ++i) {
        joined += sep;
        joined += (*this)[i];
    }
    return ZQXString(joined); // the copy has the exact size
}

int ZQXStrings::PopLast(ZQXString& out) {
    // On an empty list out keeps its value.
    if (Num() == 0) return -1;
    out = (*this)[Num() - 1];
    Remove(Num() - 1, 1);
    return 0;
}
