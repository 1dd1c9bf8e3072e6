#include "ZQXAppiPhone.h"

namespace {

// The engine's message texts as UTF-8. Ids 0-6 ask for a privilege (the
// application's name, then the reason); 12 and 13 are "call not found" and
// "call has ended", ending in the characters those phrases need.
const char* const kTexts[] = {
    "应用\"%s\"请求使用购买物品特权功能，原因：\"%s\"",       // 0
    "应用\"%s\"请求使用卖出物品特权功能，原因：\"%s\"",       // 1
    "应用\"%s\"请求使用修改用户信息特权功能，原因：\"%s\"",   // 2
    "应用\"%s\"请求使用删除资料特权功能，原因：\"%s\"",       // 3
    "应用\"%s\"请求使用修改系统设置特权功能，原因：\"%s\"",   // 4
    "应用\"%s\"请求使用购买且使用物品特权功能，原因：\"%s\"", // 5
    "应用\"%s\"请求使用付费订制服务特权功能，原因：\"%s\"",   // 6
    "Loading...",                                             // 7
    "Sorry, load data error game will closed.",               // 8
    "Network error.",                                         // 9
    "Warning",                                                // 10
    "Connection error!",                                      // 11
    "调用未找到",                                             // 12
    "调用已结束",                                             // 13
    "Server return wrong status code: %d!",                   // 14
    "No operation to be executed!",                           // 15
    "Wrong operation detected!",                              // 16
    "Can't find data to deal with.",                          // 17
};

} // namespace

ZQXString ZQXAppiPhone::GetString(unsigned long id) {
    if (id >= sizeof kTexts / sizeof kTexts[0]) return ZQXString();
    ZQXString text;
    text.FromText8(kTexts[id]);
    return text;
}
