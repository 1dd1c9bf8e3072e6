// Rich HUD text: an array of segment objects, each a run of text with its
// own colour and font size, laid out and drawn like plain text.
#include "ZQX3DHudTextItem.h"

#include <js/Array.h>

#include "ZQXDebug.h"
#include "ZQXFxOps.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXTextCap.h"

namespace {

// A page's text is bounded before it becomes glyphs and layout records.
constexpr uint32_t kMostSegments = 256;
constexpr int kMostFontSize = 512;

// One segment object: "text", then "color_r" .. "color_a" and "font_size",
// each defaulting to the item's own. 0, or -1 when the element is no object.
int ReadSegment(JSContext* cx, JS::HandleValue value, const ZQX3DHudTextItem& item, ZQX3DTextSeg& seg) {
    if (!value.isObject()) return -1;
    JS::RootedObject obj(cx, &value.toObject());
    zqxGetStringProperty(cx, obj, ZQXString("text"), seg.sText);
    static const char* const kKeys[] = {"color_a", "color_r", "color_g", "color_b"};
    uint32_t colour = 0;
    for (int k = 0; k < 4; ++k) {
        int c = int((item.dwColor >> (24 - 8 * k)) & 0xFF);
        zqxGetInt32Property(cx, obj, ZQXString(kKeys[k]), c);
        colour |= uint32_t(ZQXFx::Clamp(c, 0, 255)) << (24 - 8 * k);
    }
    seg.dwColor = colour;
    seg.iFontSize = item.iFontSize;
    zqxGetInt32Property(cx, obj, ZQXString("font_size"), seg.iFontSize);
    seg.iFontSize = ZQXFx::Clamp(seg.iFontSize, 1, kMostFontSize);
    seg.iStyle = item.iStyle;
    seg.iFace = item.iFace;
    return 0;
}

} // namespace

int ZQX3DHudTextItem::SetTextEx(JSObject* object) {
    JSContext* cx = JSCX();
    if (!cx || !object) {
        ZQX_DPF(9, "setTextEx: wants an array of segments {text, color_r, color_g, color_b, color_a, font_size}");
        return -1;
    }
    JS::RootedObject obj(cx, object);
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray)) return zqxJSReportPending(cx), -1;
    ZQXTCArray<ZQX3DTextSeg> segs;
    int chars = 0;
    int refused = 0; // 1: a segment is no object, 2: too many characters, 3: too many segments
    const auto take = [&](uint32_t i, JS::HandleValue value) {
        ZQX3DTextSeg seg;
        if (ReadSegment(cx, value, *this, seg) != 0) {
            ZQX_DPF(9, "setTextEx: segment %u is not an object; the text stays", i);
            refused = 1;
            return false;
        }
        chars += seg.sText.Len();
        if (chars > ZQXTextCap::kMostChars) {
            ZQX_DPF(9, "setTextEx: more than %d characters; the text stays", ZQXTextCap::kMostChars);
            refused = 2;
            return false;
        }
        segs[segs.Add(1)] = seg;
        return true;
    };
    if (!isArray) { // a lone segment object is an array of one
        JS::RootedValue value(cx, JS::ObjectValue(*obj));
        take(0, value);
    } else {
        uint32_t n = 0;
        if (!zqxJSListLength(cx, obj, n)) return -1;
        if (n > kMostSegments) {
            ZQX_DPF(9, "setTextEx: %u segments, more than %u; the text stays", n, kMostSegments);
            return -1;
        }
        if (!zqxJSEachElement(cx, obj, {"setTextEx", kMostSegments}, take)) return -1;
    }
    if (refused) return -1;
    iJSONText = 1;
    iSegs.Free();
    ZQXString form("[");
    for (int i = 0; i < segs.Num(); ++i) {
        iSegs[iSegs.Add(1)] = segs[i];
        if (i) form = form + ZQXString(",");
        form = form + SegmentForm(segs[i].sText);
    }
    sTextForm = form + ZQXString("]");
    GenLines();
    return 0;
}
