#pragma once
// The counting methods both score script classes carry ("getScore" ...
// "setDigitNum"): the function table for item type T, integers in and out.
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

template <class T>
inline const JSFunctionSpec kHudScoreCountFS[] = {
    ZQXJS_GET("getScore", T, GetScore),
    ZQXJS_CALL_SET("setScore", T, SetScore),
    ZQXJS_CALL("addScore", T, AddScore),
    ZQXJS_CALL("subScore", T, SubScore),
    ZQXJS_GET("isAudioEnable", T, IsAudioEnable),
    ZQXJS_CALL_SET("setAudioEnable", T, SetAudioEnable),
    ZQXJS_GET("getShowScore", T, GetShowScore),
    ZQXJS_CALL_SET("setShowScore", T, SetShowScore),
    ZQXJS_GET("getGrowFactor", T, GetGrowFactor),
    ZQXJS_CALL_SET("setGrowFactor", T, SetGrowFactor),
    ZQXJS_GET("getFakeZero", T, GetFakeZero),
    ZQXJS_CALL_SET("setFakeZero", T, SetFakeZero),
    ZQXJS_GET("getDigitNum", T, GetDigitNum),
    ZQXJS_CALL_SET("setDigitNum", T, SetDigitNum),
    JS_FS_END,
};
