#pragma once
// The counting methods both score script classes carry ("getScore" ...
// "setDigitNum"), defined for item type T whose `this` thisOf finds.
#include "ZQX3DHudJS.h"

#define ZQX_HUD_SCORE_INT(T, thisOf, getter, setter, Get, Set)                                                    \
    ZQX_HUD_METHOD(T, thisOf, getter) { args.rval().setInt32(item->Get()); }                                        \
    ZQX_HUD_METHOD(T, thisOf, setter) { args.rval().setInt32(item->Set(zqx3DIntArg(cx, args, 0))); }

#define ZQX_HUD_SCORE_METHODS(T, thisOf)                                                                            \
    ZQX_HUD_SCORE_INT(T, thisOf, getScore, setScore, GetScore, SetScore)                                            \
    ZQX_HUD_SCORE_INT(T, thisOf, isAudioEnable, setAudioEnable, IsAudioEnable, SetAudioEnable)                      \
    ZQX_HUD_SCORE_INT(T, thisOf, getShowScore, setShowScore, GetShowScore, SetShowScore)                            \
    ZQX_HUD_SCORE_INT(T, thisOf, getGrowFactor, setGrowFactor, GetGrowFactor, SetGrowFactor)                        \
    ZQX_HUD_SCORE_INT(T, thisOf, getFakeZero, setFakeZero, GetFakeZero, SetFakeZero)                                \
    ZQX_HUD_SCORE_INT(T, thisOf, getDigitNum, setDigitNum, GetDigitNum, SetDigitNum)                                \
    ZQX_HUD_METHOD(T, thisOf, addScore) { args.rval().setInt32(item->AddScore(zqx3DIntArg(cx, args, 0))); }        \
    ZQX_HUD_METHOD(T, thisOf, subScore) { args.rval().setInt32(item->SubScore(zqx3DIntArg(cx, args, 0))); }

// Their entries of a function table.
#define ZQX_HUD_SCORE_FS                                                                                            \
    JS_FN("getScore", getScore, 0, 0), JS_FN("setScore", setScore, 1, 0), JS_FN("addScore", addScore, 1, 0),       \
        JS_FN("subScore", subScore, 1, 0), JS_FN("isAudioEnable", isAudioEnable, 0, 0),                             \
        JS_FN("setAudioEnable", setAudioEnable, 1, 0), JS_FN("getShowScore", getShowScore, 0, 0),                   \
        JS_FN("setShowScore", setShowScore, 1, 0), JS_FN("getGrowFactor", getGrowFactor, 0, 0),                     \
        JS_FN("setGrowFactor", setGrowFactor, 1, 0), JS_FN("getFakeZero", getFakeZero, 0, 0),                       \
        JS_FN("setFakeZero", setFakeZero, 1, 0), JS_FN("getDigitNum", getDigitNum, 0, 0),                           \
        JS_FN("setDigitNum", setDigitNum, 1, 0)
