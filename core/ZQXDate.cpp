#include "ZQXDate.h"

ZQXDate::ZQXDate() : iTimer(NowTime()) {}

ZQXDate::ZQXDate(int64_t ms) : iTimer(ms) {}

ZQXDate::~ZQXDate() {}

ZQXDate& ZQXDate::operator=(const ZQXCalendar& cal) {
    int64_t ms;
    if (cal.GetTime(ms) == 0) iTimer = ms;
    return *this;
}

ZQXString ZQXDate::ToString() const {
    // Broken down in Greenwich time directly: a round trip through local
    // fields would be ambiguous in the hour a daylight-saving change repeats.
    ZQXCalendar cal;
    cal.SetGMT(*this);
    return cal.ToString();
}

int ZQXDate::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXDate") ? 1 : ZQXObject::InstanceOf(name);
}
