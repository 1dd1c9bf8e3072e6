/*
 * Warns script writers about description keys that nothing reads, such as misspelt ones. The lists
 * hold the accepted keys for each sort of description, and Name compares an object's own keys with
 * the list it is given. The callers in the arms code run it after ApplyFrom has read the
 * description. Reading a value can run script, so Name checks again at each key whether reading
 * has stopped.
 */
#include "ZQXUnknownKeys.h"

#include <string>

#include "ZQXJSBinding.h"
#include "ZQXJSCatchableRead.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDescriptionKeys.h"
#include "ZQXScriptPlace.h"

// All unit kinds share this list, so a key meant for another kind passes without a warning, such
// as "leg_ani" on a stone. A newly read key must be added here, or it is reported as not read.
const std::initializer_list<const char*> ZQXUnknownKeys::kUnit = {
    // Every unit's, and the world's own.
    "type", "map_kind", "unit_id", "name", "group", "pos", "size", "height", "mess", "render", "side", "wait",
    "node", "jsn_node", "head_dit", "colidefactor", "hp", "center_pos", "dammage_callback", "subunits",
    // static
    "posz_mode", "updit_mode", "colidemode", "light", "draw_large", "sprite", "sprite_id", "sprite_size",
    // stone
    "frcnfactor", "frcngap", "v_frcnfactor", "v_frcngap", "minspeed", "max_spf", "accball", "rotbymove",
    "cld_bounce", "lockz", "free_z", "grv_acc", "grv_gap", "body_id", "move_callbacks",
    // user
    "power2acc", "rot2ya", "engine", "ammos", "weapons", "leg_ani",
    // ai
    "aim_range", "aim_cos", "rot_speed", "rot_acc", "rot_gap", "power_move", "power_rot", "frcn_move",
    "frcn_stop", "auto_aim", "ai_callbacks", "dcmove_frame",
    // ntmove
    "dcmove_gap", "dcmove_range", "dcmove_accrot", "dcmove_maxrot",
    // subnode and tower
    "subnode_id", "lock_range", "angle_aimed", "angle_limit", "rot_max_speed", "rot_acc_speed", "rot_mode"};
const std::initializer_list<const char*> ZQXUnknownKeys::kWeapon = {
    "name",      "node",      "bullet",    "target",    "target_trace", "target_aim",     "range",
    "range_max", "range_min", "angle_cos", "burst_num", "burst_time",   "burst_lag",      "full_auto",
    "clip_num",  "clip_time", "auto_clip", "ammo",      "tag",          "ammo_per_shoot", "callbacks"};
const std::initializer_list<const char*> ZQXUnknownKeys::kAmmo = {"name", "full_num", "cur_num", "charge",
                                                                  "charge_speed"};
const std::initializer_list<const char*> ZQXUnknownKeys::kEngine = {"defgear", "auto",     "shit_time",
                                                                    "max_rpm", "rpm_drop", "gears"};
// Gears are checked apart from their engine, so "max_rpm" has to stand in both lists.
const std::initializer_list<const char*> ZQXUnknownKeys::kGear = {"max_rpm", "min_rpm", "acc_rpm",
                                                                  "rpm2power"};

void ZQXUnknownKeys::Name(JSContext* cx, JS::HandleObject desc, const char* what,
                          std::initializer_list<const char*> known) {
    if (!cx || !desc || zqxJSReadStopped(cx)) return;
    JS::RootedIdVector ids(cx);
    if (!zqxJSDescriptionKeys(cx, desc, &ids)) {
        zqxJSReadFailed(cx);
        return;
    }
    // A description of a million unknown keys writes a few lines, not a
    // million.
    const int kMostNamed = 8;
    int unknown = 0;
    // Rooted once and reused, so the values survive a garbage collection while properties are
    // read.
    JS::RootedValue v(cx), idv(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        // Index and symbol keys are passed over, and toLinearString needs a string key.
        if (!ids[i].isString() || zqxJSReadStopped(cx)) continue;
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || JS_LinearStringEqualsAscii(ids[i].toLinearString(), name);
        if (isKnown) continue;
        if (!JS_GetPropertyById(cx, desc, ids[i], &v)) {
            zqxJSReadFailed(cx);
            // One unreadable key does not keep the others from being checked.
            continue;
        }
        // The order matters: undefined values and handlers leave before the count goes up. With 11
        // unknown keys, 8 get a line each and the last line says 3 more.
        if (v.isUndefined() || zqxJSIsHandler(v) || ++unknown > kMostNamed) continue;
        if (!JS_IdToValue(cx, ids[i], &idv)) continue;
        const ZQXString key = zqxJSShownText(cx, idv);
        // Lives to the end of this turn, so the key is still set when the line is reported.
        ZQXScriptPlace::KeyScope scope(key);
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        ZQXString(what) + ZQXString(" description: unknown key \"") + key +
                            ZQXString("\", not read"));
    }
    if (unknown > kMostNamed)
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        ZQXString(what) + ZQXString(" description: ") +
                            ZQXString(std::to_string(unknown - kMostNamed).c_str()) +
                            ZQXString(" more unknown keys, not read"));
}
