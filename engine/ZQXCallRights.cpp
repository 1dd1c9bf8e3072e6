#include "ZQXCallRights.h"

#include <cstring>
#include <string>

namespace {

// Every holder's calls, as a page finds them: a holder's own functions
// (the global object's under ""), the item classes' shared ones first, each
// open unless kNarrowed names it.
struct Holder {
    const char* name;
    const char* items; // kItemCalls, or null
    const char* boxes; // kBoxCalls, or null
    const char* calls;
};

// The calls of every item class.
const char kItemCalls[] =
    "getW setW getH setH getAutoW setAutoW getAutoH setAutoH getMaxW setMaxW getMinW setMinW "
    "getMaxH setMaxH getMinH setMinH getX setX getY setY getId setId getName setName "
    "getDisplay setDisplay getSelectable setSelectable getFocused setFocused appendChild "
    "removeChild getFather getFirstChild insertBefore getPre getNext getSpaces setSpaces "
    "getOutter setOutter getOnClick setOnClick getClientW setClientW getClientH setClientH "
    "getRotate setRotate getOpacity setOpacity layout getPage genPageURL genAppURL "
    "client2Screen screen2Client local2Screen screen2Local getHCellAlign setHCellAlign "
    "getVCellAlign setVCellAlign getYSort setYSort applyCSS";

// The calls of the item classes that hold other items.
const char kBoxCalls[] =
    "getBrdColor setBrdColor getBrdSize setBrdSize getBackground setBackground getImageURL "
    "setImageURL getImageRpt setImageRpt getCorner setCorner getClip setClip getHAlign "
    "setHAlign getVAlign setVAlign setInnerZML applyZML getElementById getElementsByName "
    "addSprite freeSprite pauseSprite getFrameURL getFrameSize setFrame getKeyBlock "
    "setKeyBlock setInnerItems getMargins setMargins";

const Holder kHolders[] = {
    {"ZQXRandom", nullptr, nullptr, "setSeed getValue"},
    {"XMLHttpRequest", nullptr, nullptr,
     "open setRequestHeader send abort getAllResponseHeaders getResponseHeader"},
    {"MetaPost", nullptr, nullptr, "setRequestHeader setParameter setFile post cancel"},
    {"UISprite", nullptr, nullptr, "getFrameW getFrameH"},
    {"ZQX3DMatrix", nullptr, nullptr,
     "load setZero setIdentity copy setRow getRow transL transR rotXL rotXR rotYL rotYR rotZL "
     "rotZR"},
    {"ZQXAudioItem", nullptr, nullptr, "load"},
    {"zqxEngine", nullptr, nullptr, "setTimeout setInterval clearTimeout clearInterval setFrameout"},
    {"Dialogs", nullptr, nullptr,
     "alert prompt getText getSelect getPassword getUSPCode takePhoto openFile record sendSMS "
     "asyncInputLine asyncInputMemo dismissAsyncDlg"},
    {"ZQXJSDWREngine", nullptr, nullptr,
     "setPage setPath setErrorHandler setWarningHandler beginBatch _execute executeCall cancel "
     "_remoteHandleCallback _remoteHandleException _remoteHandleBatchException _eval "
     "_remoteHandleComet setDataChannel setProxy"},
    {"Plugin", nullptr, nullptr, "getInfo load refresh"},
    {"audio", nullptr, nullptr,
     "startDevice stopDevice play playItem playItemEx pause resume stop setVolume setRate "
     "getGroup setGroup isGroupEnable setGroupEnable"},
    {"audioitem", nullptr, nullptr, "lock unlock"},
    {"System", nullptr, nullptr,
     "loadDefaultUser setDefaultUser getUserId hasPassword genLoginString clearPassword "
     "savePassword getPassword setPassword setPasswordS getProperty getTotalMemory "
     "getAvailMemory enumAccessPoints setProxy setAccessPoint clearCookies clearCache "
     "optimizeCache setAppCache closeAppCache clearAppCache optimizeAppCache snapShotItem "
     "fadeImage vibra getContacts setHTTPBatch download getMirror setMirror cleanRes lockRes "
     "unlockRes createDataChannel loadFont getFontName cloneObject"},
    {"AdSystem", nullptr, nullptr, "init show hide"},
    {"WidgetUtil", nullptr, nullptr,
     "getFile findFiles deleteFile copyFile moveFile openFile readFile readLine writeFile "
     "writeLine seekFile atEndOfFile closeFile getPositionInfo"},
    {"SocialNet", nullptr, nullptr,
     "initWithProxy initWithSecret login logout getUserId getSessionKey getSessionSecret "
     "getExpirationDate isConnected askPermission publishFeed request cancelRequest"},
    {"ZQXJSUIDiv", kItemCalls, kBoxCalls, ""},
    {"ZQXUIPage", kItemCalls, kBoxCalls,
     "openURL postURL getCookie setCookie getURL getDomain getHost getPath getPathName "
     "getSearch getPageMode setPageMode genURL completeURL getCookieURI getSession setSession "
     "saveCookie pageBack createItemByType scrollToItem scrollToPos showItem getCSSObj "
     "getFocusedItem"},
    {"ZQXJSUISpriteDiv", kItemCalls, nullptr,
     "getSprite setSprite getState setState getIndex setIndex setCallback"},
    {"ZQXJSUIInput", kItemCalls, nullptr,
     "getColor setColor getFlash setFlash getFlashColor setFlashColor getEdge setEdge "
     "getEdgeColor setEdgeColor getFontFace getFontSize getFontStyle setFont getText setText "
     "getWrap setWrap getPSpace setPSpace getShadow setShadow getShadowX setShadowX getShadowY "
     "setShadowY getShadowColor setShadowColor getLineHeight startInput stopInput"},
    {"ZQXJSUIText", kItemCalls, nullptr,
     "getColor setColor getFlash setFlash getFlashColor setFlashColor getEdge setEdge "
     "getEdgeColor setEdgeColor getFontFace getFontSize getFontStyle setFont getText setText "
     "getWrap setWrap getPSpace setPSpace getShadow setShadow getShadowX setShadowX getShadowY "
     "setShadowY getShadowColor setShadowColor getLineHeight"},
    {"ZQXJSUITileMap", kItemCalls, kBoxCalls,
     "getMapDefURL setMapDefURL getCellW getCellH getMapW getMapH getCellImg setCellImg "
     "getCellColide setCellColide getCellExtra setCellExtra getAniSkip setAniSkip "
     "getColideBase setColideBase isUseCache setUseCache"},
    {"ZQX3DLayer", kItemCalls, nullptr,
     "getCamera getLight setEnvMap space2Screen space2View setDefAmbient screen2Hud space2Hud "
     "hud2Space getParticleSys getSparks getAniSpSys initGame getGame freeGame getTPF setTPF "
     "getUPF setUPF addNode removeNode addHudItem getHudItem removeHudItem initHudTM "
     "initHudCam makeTop setTimeout setFrameout clearTimeout isPaused pause resume "
     "setClipPlane getClipPlane"},
    {"ZQX3DCamera", nullptr, nullptr,
     "setPerspective setParallel placeAtAndViewAt placeAtAndViewTo setLocalAttachNodePos "
     "setLocalTargetNodePos setWorldAttachNodePos setWorldTargetNodePos getLocalAttachNodePos "
     "getLocalTargetNodePos getWorldAttachNodePos getWorldTargetNodePos setCamLockPos "
     "setTgtLockPos getCamLockPos getTgtLockPos setViewAngle setViewScale attachTo "
     "setTargetNode space2Screen space2View getPrjMode getCamMode getViewAngle getViewScale "
     "getNearPLN getFarPLN getPos getUp getDit lockUp"},
    {"ZQX3DNode", nullptr, nullptr,
     "isNodeFlagSet setNodeFlag desetNodeFlag clearNodeFlag setDisplay getDisplay setEnvMap "
     "getEnvMap getFather firstChild getPreItem getNextItem appendChild insertBefore "
     "removeChild hasChild detachChild transform preTransform preAdjustOffset setOffsetTM "
     "getAdjustTM setAdjustTM discardAdjustTM getMesh isAnimated getAniRange setAniFrame "
     "getAniFrame findNode bindSpark unbindSpark hold release getLocalPos setBlink isBlink "
     "getBlinkColor getTMAxisX getTMAxisY getTMAxisZ getTMPos getFirstAdTM addAdTMFirst "
     "addAdTMLast insertAdTM removeAdTM getMtl create createByCSS"},
    {"ZQX3DParticleSys", nullptr, nullptr,
     "reset addType addTypes clearTypes getType addParticle addLineSeg"},
    {"ZQX3DAniSpSys", nullptr, nullptr, "addType addTypes clearTypes getType"},
    {"ZQX3DSpMesh", nullptr, nullptr,
     "getFather firstChild getPreItem getNextItem appendNewChild appendChild insertBefore "
     "removeChild hasChild findByName findById setAction getAction setFrame getFrame "
     "getSpriteIndex getFrameId setFrameSpeed getFrameSpeed getPos setPos getW getH setW setH"},
    {"UIAutoAni", nullptr, nullptr,
     "stop pause resume initPosMove initSpeedMove getX setX getY setY getTgtX setTgtX getTgtY "
     "setTgtY getSpeedX setSpeedX getSpeedY setSpeedY getASpeedX setASpeedX getASpeedY "
     "setASpeedY getTgtSpeedX setTgtSpeedX getTgtSpeedY setTgtSpeedY getMethod getTime "
     "getAniLong setColide clearColide setColideRect getColideRect getColideAction "
     "setColideAction"},
    {"UIColide", nullptr, nullptr,
     "addColide checkColide clearColide getItem setItem getEvent setEvent getFlags setFlags "
     "getSideFlags setSideFlags setColideRect getColideRect"},
    {"DownloadItem", nullptr, nullptr, "cancel getRate"},
    {"DataChannel", nullptr, nullptr,
     "connect close setCallback setEventHandler packInt packFixed packStr send readInt "
     "readFixed readStr"},
    {"", nullptr, nullptr,
     "DBOut getSHACode toJASON fromJASON toJSON fromJSON exitApp parseWML parseXML shellExec "
     "setUpdateSpeed getWidgetList removeWidget ZQXRandom XMLHttpRequest MetaPost "
     "startPurchase stopPurchase payPurchase finishPurchase addAccToKey removeAccToKey "
     "UISprite ZQX3DMatrix startAni startMove ZQXAudioItem setTimeout setInterval clearTimeout "
     "clearInterval setFrameout switchApp appBack appExit addEventHandler removeEventHandler "
     "createItemByType"},
};

struct Narrowed {
    const char* call;
    ZQXCallRights::Right right;
};

using ZQXCallRights::kOwn;
using ZQXCallRights::kRefused;

// The calls whose reach a public page's address changes.
const Narrowed kNarrowed[] = {
    // The store sells the installed game's products for the player.
    {"startPurchase", kRefused},
    {"stopPurchase", kRefused},
    {"payPurchase", kRefused},
    {"finishPurchase", kRefused},
    // Installed plug-ins are native code of the player's machine.
    {"Plugin.getInfo", kOwn},
    {"Plugin.load", kOwn},
    {"Plugin.refresh", kOwn},
    // Its own host's cookies, files, log-in and temp files; public
    // addresses only; no installed page in its items or includes.
    {"shellExec", kOwn},
    {"switchApp", kOwn},
    {"appBack", kOwn},
    {"removeWidget", kOwn},
    {"getWidgetList", kOwn},
    {"XMLHttpRequest.open", kOwn},
    {"MetaPost.post", kOwn},
    {"Dialogs.takePhoto", kOwn},
    {"Dialogs.openFile", kOwn},
    {"Dialogs.record", kOwn},
    {"Dialogs.sendSMS", kOwn},
    {"System.loadDefaultUser", kOwn},
    {"System.setDefaultUser", kOwn},
    {"System.getUserId", kOwn},
    {"System.hasPassword", kOwn},
    {"System.genLoginString", kOwn},
    {"System.clearPassword", kOwn},
    {"System.savePassword", kOwn},
    {"System.getPassword", kOwn},
    {"System.setPassword", kOwn},
    {"System.setPasswordS", kOwn},
    {"System.getProperty", kOwn},
    {"System.clearCookies", kOwn},
    {"System.clearCache", kOwn},
    {"System.optimizeCache", kOwn},
    {"System.getContacts", kOwn},
    {"System.download", kOwn},
    {"System.setHTTPBatch", kOwn},
    {"System.createDataChannel", kOwn},
    {"SocialNet.initWithProxy", kOwn},
    {"SocialNet.initWithSecret", kOwn},
    {"SocialNet.login", kOwn},
    {"SocialNet.logout", kOwn},
    {"SocialNet.getUserId", kOwn},
    {"SocialNet.getSessionKey", kOwn},
    {"SocialNet.getSessionSecret", kOwn},
    {"SocialNet.getExpirationDate", kOwn},
    {"SocialNet.isConnected", kOwn},
    {"SocialNet.askPermission", kOwn},
    {"SocialNet.publishFeed", kOwn},
    {"SocialNet.request", kOwn},
    {"WidgetUtil.getFile", kOwn},
    {"WidgetUtil.findFiles", kOwn},
    {"WidgetUtil.deleteFile", kOwn},
    {"WidgetUtil.copyFile", kOwn},
    {"WidgetUtil.moveFile", kOwn},
    {"WidgetUtil.openFile", kOwn},
    {"ZQXUIPage.openURL", kOwn},
    {"ZQXUIPage.postURL", kOwn},
    {"ZQXUIPage.getCookie", kOwn},
    {"ZQXUIPage.setCookie", kOwn},
    {"ZQXUIPage.getCookieURI", kOwn},
    {"ZQXUIPage.getSession", kOwn},
};

// Whether call is one of the words of a holder's list.
bool Lists(const char* calls, const std::string& call) {
    for (const char* at = std::strstr(calls, call.c_str()); at; at = std::strstr(at + 1, call.c_str())) {
        const char after = at[call.size()];
        if ((at == calls || at[-1] == ' ') && (after == ' ' || after == 0)) return true;
    }
    return false;
}

} // namespace

ZQXCallRights::Right ZQXCallRights::Of(const char* call) {
    if (!call) return kUnlisted;
    const std::string name(call);
    const size_t dot = name.rfind('.');
    const std::string holder = dot == std::string::npos ? std::string() : name.substr(0, dot);
    const std::string method = dot == std::string::npos ? name : name.substr(dot + 1);
    bool listed = false;
    for (const Holder& h : kHolders)
        for (const char* calls : {h.items, h.boxes, h.calls})
            if (calls && holder == h.name && Lists(calls, method)) listed = true;
    if (!listed) return kUnlisted;
    for (const Narrowed& n : kNarrowed)
        if (name == n.call) return n.right;
    return kOpen;
}

void ZQXCallRights::ForEach(void (*visit)(const char* call, Right right, void* data), void* data) {
    for (const Holder& h : kHolders)
        for (const char* calls : {h.items, h.boxes, h.calls})
            for (const char* at = calls; at && *at;) {
                const char* end = std::strchr(at, ' ');
                const std::string method = end ? std::string(at, end) : std::string(at);
                const std::string call = *h.name ? std::string(h.name) + "." + method : method;
                visit(call.c_str(), Of(call.c_str()), data);
                at = end ? end + 1 : at + method.size();
            }
}
