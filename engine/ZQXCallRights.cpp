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
    // The objects a page reaches only through other calls: the lights,
    // sparks, meshes, materials and adjusters of its 3D layers, their HUD
    // items, and its games' worlds, grounds, units and their parts. Each is
    // of the page's own layer.
    {"ZQX3DLight", nullptr, nullptr, "setAmbient setDiffuse setDircetion setEnable setPostion setSpecular"},
    {"ZQXSparks", nullptr, nullptr, "addType addTypes getType reset"},
    {"ZQX3DMesh", nullptr, nullptr,
     "getFaceNum getVertexNum setColor setColorNum setFace setFaceNum setNormal setNormalNum "
     "setTexNum setTexUV setVertex setVertexNum"},
    {"ZQX3DMtl", nullptr, nullptr,
     "getAmbient getBlend getDiffuset getDoubleFace getLightOn getSpecular getTexURL "
     "setAmbient setBlend setDiffuse setDoubleFace setLightOn setSpecular setTexURL"},
    {"ZQXTMAdjuster", nullptr, nullptr, "getNext getPre setTM"},
    {"ZQXTMMover", nullptr, nullptr,
     "getCurValue getFactor getFilter getMaxLimit getMinLimit getMode getNext getPre "
     "getTgtValue getUpdate setCurValue setFactor setFilter setMaxLimit setMinLimit setTM "
     "setUpdate startAni stop"},
    {"ZQX3DHudItem", nullptr, nullptr,
     "addAdTMFirst addAdTMLast appendChild appendNewChild fadeIn fadeOut firstChild "
     "getAnchorNode getDisplay getFadeAlpha getFadePos getFadeSize getFather getFirstAdTM "
     "getId getItemById getNextItem getPos getPreItem getShowPos hasChild hold insertAdTM "
     "insertBefore insertNewBefore isFlash local2Scr release removeAdTM removeAllChild "
     "removeChild scr2Local setAnchorNode setDisplay setFadeAlpha setFadePos setFadeSize "
     "setFlash setId setPos setShowPos"},
    {"ZQXHudIcon", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild getAnchorNode getColor getDisplay getFadeAlpha getFadePos getFadeSize "
     "getFather getFirstAdTM getFirstUVAdTM getH getId getItemById getNextItem getPos "
     "getPreItem getShowPos getTexURL getTexUV getW hasChild hold insertAdTM insertBefore "
     "insertNewBefore insertUVAdTM isFlash local2Scr release removeAdTM removeAllChild "
     "removeChild removeUVAdTM scr2Local setAnchorNode setColor setDisplay setFadeAlpha "
     "setFadePos setFadeSize setFlash setH setId setPos setShowPos setTexURL setTexUV setW"},
    {"ZQXHudShape", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addBreak addPoint appendChild appendNewChild clearPoints "
     "delPoint fadeIn fadeOut firstChild getAnchorNode getBorderColor getDisplay getFaceColor "
     "getFadeAlpha getFadePos getFadeSize getFather getFirstAdTM getH getId getItemById "
     "getLineColor getLineW getMode getNextItem getPoint getPointNum getPos getPreItem "
     "getSegNum getShowPos getW hasChild hold insertAdTM insertBefore insertNewBefore isFlash "
     "local2Scr release removeAdTM removeAllChild removeChild scr2Local setAnchorNode "
     "setBorderColor setDisplay setFaceColor setFadeAlpha setFadePos setFadeSize setFlash setH "
     "setId setLineColor setLineW setMode setPoint setPos setSegNum setShowPos setW"},
    {"ZQXHudKeyItem", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild getAnchorNode getColor getDisplay getEnabled getFadeAlpha getFadePos "
     "getFadeSize getFather getFirstAdTM getFirstUVAdTM getH getId getItemById getKey "
     "getNextItem getPos getPreItem getShowPos getTexURL getTexUV getW hasChild hold "
     "insertAdTM insertBefore insertNewBefore insertUVAdTM isChecked isFlash local2Scr release "
     "removeAdTM removeAllChild removeChild removeUVAdTM scr2Local setAnchorNode setChecked "
     "setColor setDisplay setEnabled setFadeAlpha setFadePos setFadeSize setFlash setH setId "
     "setKey setPos setShowPos setStateStyle setTexURL setTexUV setW"},
    {"ZQXHudFliper", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild gSubKeyItem getAnchorNode getColor getDisplay getEnabled getFadeAlpha "
     "getFadePos getFadeSize getFather getFirstAdTM getFirstUVAdTM getH getId getItemById "
     "getKey getMinDelta getNextItem getPos getPreItem getShowPos getTexURL getTexUV getW "
     "hasChild hold insertAdTM insertBefore insertNewBefore insertUVAdTM isChecked isFlash "
     "local2Scr release removeAdTM removeAllChild removeChild removeUVAdTM scr2Local "
     "setAnchorNode setChecked setColor setDisplay setEnabled setFadeAlpha setFadePos "
     "setFadeSize setFlash setH setId setKey setMinDelta setPos setShowPos setStateStyle "
     "setSubKeyItem setTexURL setTexUV setW"},
    {"ZQXHud3x3", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild get3x3Size getAnchorNode getColor getDisplay getFadeAlpha getFadePos "
     "getFadeSize getFather getFirstAdTM getFirstUVAdTM getH getId getItemById getNextItem "
     "getPos getPreItem getShowPos getTexURL getTexUV getW hasChild hold insertAdTM "
     "insertBefore insertNewBefore insertUVAdTM isFlash local2Scr release removeAdTM "
     "removeAllChild removeChild removeUVAdTM scr2Local set3x3Size setAnchorNode setColor "
     "setDisplay setFadeAlpha setFadePos setFadeSize setFlash setH setId setPos setShowPos "
     "setTexURL setTexUV setW"},
    {"ZQXHudTextItem", nullptr, nullptr,
     "addAdTMFirst addAdTMLast appendChild appendNewChild fadeIn fadeOut firstChild getAlignH "
     "getAlignV getAnchorNode getColor getDisplay getFace getFadeAlpha getFadePos getFadeSize "
     "getFather getFirstAdTM getFontSize getH getId getItemById getNextItem getPos getPreItem "
     "getReadSpeed getShowPos getStyle getText getTextH getTextW getW hasChild hold insertAdTM "
     "insertBefore insertNewBefore isFlash isJSONText isReading isWrap local2Scr readOut "
     "release removeAdTM removeAllChild removeChild scr2Local setAlignH setAlignV "
     "setAnchorNode setColor setDisplay setFace setFadeAlpha setFadePos setFadeSize setFlash "
     "setFontSize setH setId setPos setReadSpeed setShadow setShowPos setStyle setText "
     "setTextEx setW setWrap startRead"},
    {"ZQXHudScore", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addScore appendChild appendNewChild fadeIn fadeOut firstChild "
     "getAnchorNode getDigitNum getDisplay getFadeAlpha getFadePos getFadeSize getFakeZero "
     "getFather getFirstAdTM getGrowFactor getId getItemById getNextItem getPos getPreItem "
     "getScore getShowPos getShowScore getTexURL getTexUV hasChild hold insertAdTM "
     "insertBefore insertNewBefore isAudioEnable isFlash local2Scr release removeAdTM "
     "removeAllChild removeChild scr2Local setAnchorNode setAudioEnable setDigitNum setDisplay "
     "setFadeAlpha setFadePos setFadeSize setFakeZero setFlash setGrowFactor setId setPos "
     "setScore setShowPos setShowScore setTexURL setTexUV subScore unbindValue"},
    {"ZQXHudTxtScore", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addScore appendChild appendNewChild fadeIn fadeOut firstChild "
     "getAlignH getAlignV getAnchorNode getColor getDigitNum getDisplay getFace getFadeAlpha "
     "getFadePos getFadeSize getFakeZero getFather getFirstAdTM getFontSize getGrowFactor getH "
     "getId getItemById getNextItem getPos getPostFix getPreFix getPreItem getReadSpeed "
     "getScore getShowAddMark getShowPos getShowScore getStyle getText getTextH getTextW getW "
     "hasChild hold insertAdTM insertBefore insertNewBefore isAudioEnable isFlash isJSONText "
     "isReading isWrap local2Scr readOut release removeAdTM removeAllChild removeChild "
     "scr2Local setAlignH setAlignV setAnchorNode setAudioEnable setColor setDigitNum "
     "setDisplay setFace setFadeAlpha setFadePos setFadeSize setFakeZero setFlash setFontSize "
     "setGrowFactor setH setId setPos setPostFix setPreFix setReadSpeed setScore setShadow "
     "setShowAddMark setShowPos setShowScore setStyle setText setTextEx setW setWrap startRead "
     "subScore"},
    {"ZQXHudCDIcon", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild getAnchorNode getColor getCurVal getDisplay getFadeAlpha getFadePos "
     "getFadeSize getFather getFirstAdTM getFirstUVAdTM getFullVal getH getId getItemById "
     "getMode getNextItem getPos getPreItem getShowPos getTexURL getTexUV getValSpeed getW "
     "hasChild hold insertAdTM insertBefore insertNewBefore insertUVAdTM isFlash isFull "
     "local2Scr release removeAdTM removeAllChild removeChild removeUVAdTM scr2Local "
     "setAnchorNode setColor setCurVal setDisplay setFadeAlpha setFadePos setFadeSize setFlash "
     "setFullVal setH setId setPos setShowPos setTexURL setTexUV setValSpeed setW"},
    {"ZQXHudVBarItem", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addUVAdTMFirst addUVAdTMLast appendChild appendNewChild fadeIn "
     "fadeOut firstChild getAnchorNode getColor getDisplay getFadeAlpha getFadePos getFadeSize "
     "getFather getFirstAdTM getFirstUVAdTM getFullValue getH getId getItemById getMode "
     "getNextItem getPos getPreItem getShowPos getTexURL getTexUV getValue getValueFactor "
     "getValueSpeed getW hasChild hold insertAdTM insertBefore insertNewBefore insertUVAdTM "
     "isFlash local2Scr release removeAdTM removeAllChild removeChild removeUVAdTM scr2Local "
     "setAnchorNode setColor setDisplay setFadeAlpha setFadePos setFadeSize setFlash "
     "setFullValue setH setId setPos setShowPos setTexURL setTexUV setValue setValueFactor "
     "setValueSpeed setW unbindValue"},
    {"ZQXHudValue", nullptr, nullptr,
     "addAdTMFirst addAdTMLast appendChild appendNewChild fadeIn fadeOut firstChild "
     "getAnchorNode getDisplay getFadeAlpha getFadePos getFadeSize getFather getFirstAdTM "
     "getId getItemById getNextItem getPos getPreItem getShowPos getTexURL getTexUV getValue "
     "hasChild hold insertAdTM insertBefore insertNewBefore isFlash local2Scr release "
     "removeAdTM removeAllChild removeChild scr2Local setAnchorNode setDisplay setFadeAlpha "
     "setFadePos setFadeSize setFlash setId setPos setShowPos setTexURL setTexUV setValue"},
    {"ZQXHudTime", nullptr, nullptr,
     "addAdTMFirst addAdTMLast appendChild appendNewChild fadeIn fadeOut firstChild "
     "getAnchorNode getDisplay getFadeAlpha getFadePos getFadeSize getFather getFirstAdTM "
     "getId getItemById getNextItem getPos getPreItem getShowPos getTexURL getTexUV getTime "
     "getTimeMark hasChild hasHour hasMSec hold insertAdTM insertBefore insertNewBefore "
     "isCountDown isFlash isPaused isTimeByFrame local2Scr release removeAdTM removeAllChild "
     "removeChild scr2Local setAnchorNode setCountDown setDisplay setFadeAlpha setFadePos "
     "setFadeSize setFlash setId setPause setPos setShowHour setShowMSec setShowPos setTexURL "
     "setTexUV setTime setTimeByFrame setTimeMark"},
    {"ZQXHudListBox", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addItem addItems addUVAdTMFirst addUVAdTMLast appendChild "
     "appendNewChild clearItems fadeIn fadeOut firstChild getAnchorNode getCheckItemId "
     "getColor getDisplay getDownItemId getFadeAlpha getFadePos getFadeSize getFather "
     "getFirstAdTM getFirstUVAdTM getH getId getItemById getItemStateAlpha getItemStateSize "
     "getNextItem getPos getPreItem getShowPos getSideIcon getTexURL getTexUV getW hasChild "
     "hold indexOf insertAdTM insertBefore insertItemAt insertItemsAt insertNewBefore "
     "insertUVAdTM isFlash isItemEnable isItemShowed itemAt local2Scr release removeAdTM "
     "removeAllChild removeChild removeItem removeUVAdTM scr2Local setAnchorNode "
     "setCheckItemId setColor setDisplay setFadeAlpha setFadePos setFadeSize setFlash setH "
     "setId setItemEnable setItemStateAlpha setItemStateSize setPos setShowPos setSideIcon "
     "setTexURL setTexUV setW showItem showItems"},
    {"ZQXHudMenuDock", nullptr, nullptr,
     "addAdTMFirst addAdTMLast addItem addUVAdTMFirst addUVAdTMLast appendChild appendNewChild "
     "fadeIn fadeOut firstChild getAnchorNode getColor getDisplay getFadeAlpha getFadePos "
     "getFadeSize getFather getFirstAdTM getFirstUVAdTM getH getId getItemById getNextItem "
     "getPos getPreItem getShowPos getTexURL getTexUV getW hasChild hold indexOf insertAdTM "
     "insertBefore insertItemAt insertNewBefore insertUVAdTM isFlash isItemChecked "
     "isItemDimmed isItemShowed isItemVisible local2Scr release removeAdTM removeAllChild "
     "removeChild removeItem removeUVAdTM scr2Local setAnchorNode setColor setDisplay "
     "setFadeAlpha setFadePos setFadeSize setFlash setH setId setItemChecked setItemDimmed "
     "setItemVisible setPos setShowPos setTexURL setTexUV setW showItem"},
    {"ZQXS3DGame", nullptr, nullptr,
     "addHiddenUnit addSpark addUnit addUnits creatUnit endSimRun getBullets getGround "
     "getPolySys getUnitMap isSimRun playAudio posColide removeHiddenUnit setDataChannel "
     "showHiddenUnit startGame startSimRun vectorColide waitForLoad"},
    {"UnitMap", nullptr, nullptr,
     "getNewUnitByDit getNewUnitByRange getUnitByDit getUnitById getUnitByName getUnitByRange"},
    {"ZQXBullets", nullptr, nullptr,
     "addType dCSyncBlt fire fireAt fireAtByNode fireAtByUnit fireByNode fireByUnit fireNode "
     "fireNodeTgt fireTraced fireTracedByNode fireTracedByUnit getBltNode getBltOwner "
     "getBltPos getBltSpeed getBltTag getBltTarget getType setBltPos setBltSpeed setBltTag "
     "simFire simFireByNode simFireByUnit"},
    {"ZQXPolySys", nullptr, nullptr,
     "addPolygon applyFrom colideTest getByID getPolygon pickPolygon posTest qGetByID reset "
     "updatePolygon"},
    {"ZQXPolygon", nullptr, nullptr,
     "addPoint applyFrom buildEdgeInfo getFlags getId getName getNum getPoint insertPoint "
     "isClosed isPosIn moveTest posTest setClosed setFlags setId setName setPoint"},
    {"ZQXGridGround", nullptr, nullptr,
     "addMark addMarkByNode addMarkType getGroundSize getMark getN getZ removeMark setFogRange "
     "setHotNode"},
    {"ZQXSeaGround", nullptr, nullptr,
     "addMark addMarkByNode addMarkType getAttrib getGroundSize getMark getN getZ removeMark "
     "setFogRange setHotNode setHotPos"},
    {"ZQXCloudGround", nullptr, nullptr,
     "addMark addMarkByNode addMarkType getAttrib getGroundSize getMark getN getZ removeMark"},
    {"ZQXStarGround", nullptr, nullptr, "getAttrib getGroundSize getN getZ"},
    {"ZQXGroundMark", nullptr, nullptr,
     "free getColorA getColorB getColorG getColorR getDit getDitSpeed getLife getPos "
     "getPosNode getShrink getSize getSpeed getTgtSize getTime setColor setDit setDitSpeed "
     "setFlash setLife setPos setPosNode setShrink setSize setSpeed setTgtSize"},
    {"ZQXSGStaticUnit", nullptr, nullptr,
     "addHP appendChild applyFrom getAniRange getApplyLight getCntOffset getColideMode "
     "getDitUMode getFather getHP getHPByTag getHPByType getHeadDit getHeadDitV getHeight "
     "getNode getPos getPosZMode getSize getSpeed getSubUnitById getSubUnitByName getUnitGroup "
     "getUnitID getUnitSide getUnitState getZOffset hasChild insertBefore insertHP isCrashed "
     "isDead isNetworkHost place randomRotate removeChild setAniFrame setApplyLight "
     "setCntOffset setColideMode setCrashed setDitUMode setHeadDit setHeight setNetworkHost "
     "setPosZMode setRotate setSize setUnitGroup setUnitID setUnitNode setUnitSide setZOffset "
     "signAsDead startAni stopAni takeDamage"},
    {"ZQXSGStoneUnit", nullptr, nullptr,
     "addHP addMoveSpeed appendChild applyFrom getAccSpeed getAniRange getApplyLight "
     "getCntOffset getColideMode getDCSyncMoveFrame getDitUMode getExFrcnFactor getExFrcnGap "
     "getFather getFrcnFactor getFrcnGap getHP getHPByTag getHPByType getHeadDit getHeadDitV "
     "getHeight getMinSpeed getMoveCallbacks getNode getPos getPosZMode getRot2Speed getSize "
     "getSpeed getSpeedValue getSubUnitById getSubUnitByName getUnitGroup getUnitID "
     "getUnitSide getUnitState getZOffset hasChild insertBefore insertHP isAccSpeedOn "
     "isCrashed isDCSyncMove isDead isNetworkHost place randomRotate removeChild setAccSpeed "
     "setAccSpeedOn setAniFrame setApplyLight setCntOffset setColideMode setCrashed "
     "setDCSyncMove setDitUMode setExFrcn setFrcnFactor setFrcnGap setHeadDit setHeight "
     "setMinSpeed setMoveCallbacks setNetworkHost setPosZMode setRot2Speed setRotate setSize "
     "setSpeed setUnitGroup setUnitID setUnitNode setUnitSide setZOffset signAsDead startAni "
     "stopAni takeDamage"},
    {"ZQXSGUserUnit", nullptr, nullptr,
     "addHP addMoveSpeed appendChild applyFrom getAccRotSpeed getAccSpeed getAmmo getAmmoById "
     "getAniRange getApplyLight getCntOffset getColideMode getDCSyncMoveFrame getDitUMode "
     "getEngine getExFrcnFactor getExFrcnGap getFather getFrcnFactor getFrcnGap getHP "
     "getHPByTag getHPByType getHeadDit getHeadDitV getHeight getMinSpeed getMoveCallbacks "
     "getNode getPos getPosZMode getRot2Speed getRotSpeed getSize getSpeed getSpeedValue "
     "getSubUnitById getSubUnitByName getTarget getTgtRotSpeed getUnitGroup getUnitID "
     "getUnitSide getUnitState getWeapon getWeaponById getZOffset hasChild insertBefore "
     "insertHP isAccSpeedOn isCrashed isDCSyncMove isDead isNetworkHost lockTarget place "
     "randomRotate removeChild setAccRotSpeed setAccSpeed setAccSpeedOn setAniFrame "
     "setApplyLight setCntOffset setColideMode setCrashed setDCSyncMove setDitUMode setExFrcn "
     "setFrcnFactor setFrcnGap setHeadDit setHeight setMinSpeed setMoveCallbacks "
     "setNetworkHost setPosZMode setRot2Speed setRotate setSize setSpeed setTarget "
     "setTgtRotSpeed setUnitGroup setUnitID setUnitNode setUnitSide setZOffset signAsDead "
     "startAni stopAni takeDamage"},
    {"ZQXSGAIUnit", nullptr, nullptr,
     "addHP addMoveSpeed aimPos aimTarget appendChild applyFrom getAAGap getAARotAcc "
     "getAARotSpeed getAccRotSpeed getAccSpeed getAimAngle getAimRange getAmmo getAmmoById "
     "getAniRange getApplyLight getAutoAim getCntOffset getColideMode getDCSyncMoveFrame "
     "getDitUMode getEngine getExFrcnFactor getExFrcnGap getFather getFrcnFactor getFrcnGap "
     "getHP getHPByTag getHPByType getHeadDit getHeadDitV getHeight getMinSpeed "
     "getMoveCallbacks getMoveEP getMoveFrcn getNode getPos getPosZMode getRot2Speed getRotEP "
     "getRotSpeed getSize getSpeed getSpeedValue getStopFrcn getSubUnitById getSubUnitByName "
     "getTarget getTgtRotSpeed getUnitGroup getUnitID getUnitSide getUnitState getWeapon "
     "getWeaponById getZOffset gotoPoint gotoUnit hasChild insertBefore insertHP isAccSpeedOn "
     "isAimed isCrashed isDCSyncMove isDead isNetworkHost isTargetInRange lockTarget place "
     "randomRotate removeChild setAAGap setAARotAcc setAARotSpeed setAccRotSpeed setAccSpeed "
     "setAccSpeedOn setAimAngle setAimRange setAniFrame setApplyLight setAutoAim setCntOffset "
     "setColideMode setCrashed setDCSyncMove setDitUMode setExFrcn setFrcnFactor setFrcnGap "
     "setHeadDit setHeight setMinSpeed setMoveCallbacks setMoveEP setMoveFrcn setNetworkHost "
     "setPosZMode setRot2Speed setRotEP setRotate setSize setSpeed setStopFrcn setTarget "
     "setTgtRotSpeed setUnitGroup setUnitID setUnitNode setUnitSide setZOffset signAsDead "
     "startAni stopAni stopMove takeDamage"},
    {"ZQXSGSubUnit", nullptr, nullptr,
     "addHP appendChild applyFrom getAniRange getCntOffset getFather getHP getHPByTag "
     "getHPByType getHeadDit getHeadDitV getHeight getNode getPos getSize getSpeed "
     "getSubUnitById getSubUnitByName getUnitGroup getUnitID getUnitSide getUnitState hasChild "
     "insertBefore insertHP isCrashed isDead isNetworkHost place removeChild setAniFrame "
     "setCntOffset setCrashed setHeadDit setHeight setNetworkHost setSize setUnitGroup "
     "setUnitID setUnitNode setUnitSide signAsDead startAni stopAni takeDamage"},
    {"ZQXSGTowerUnit", nullptr, nullptr,
     "addHP appendChild applyFrom getAccRotSpeed getAimedAngle getAmmo getAmmoById getAniRange "
     "getCntOffset getCurAngle getCurRotSpeed getDCSyncRotFrame getDCSyncRotGap getFather "
     "getHP getHPByTag getHPByType getHeadDit getHeadDitV getHeight getLockRange "
     "getMaxRotSpeed getNode getPos getRotMode getSize getSpeed getSubUnitById "
     "getSubUnitByName getTarget getTgtAngle getTgtRotAng getTgtRotSpeed getUnitGroup "
     "getUnitID getUnitSide getUnitState getWeapon getWeaponById hasChild insertBefore "
     "insertHP isCrashed isDCSyncRot isDead isNetworkHost lockOnTgt lockTgt place removeChild "
     "setAccRotSpeed setAimedAngle setAniFrame setCntOffset setCrashed setCurAngle "
     "setCurRotSpeed setDCSyncRot setHeadDit setHeight setLockRange setMaxRotSpeed "
     "setNetworkHost setRotMode setSize setTgtAngle setTgtRotAng setTgtRotSpeed setUnitGroup "
     "setUnitID setUnitNode setUnitSide signAsDead startAni stopAni takeDamage"},
    {"ZQXSGameHP", nullptr, nullptr,
     "addHP bindToHud getFactor getFullHP getHP getLife getOwner getRcvSpeed getTag getType "
     "getWeight removeMark renew setFactor setFullHP setHP setLife setMark setRcvSpeed setTag "
     "setType setWeight takeDamage unbindFmHud"},
    {"ZQXAmmo", nullptr, nullptr,
     "applyFrom bindToHud getChargeSpeed getIntNum getNum isCharging reload reloadTo "
     "removeMark setAmmo setChargeSpeed setCharging setMark unbindFmHud useAmmo"},
    {"ZQXWeapon", nullptr, nullptr,
     "bindToHud fireOff fireOn getCallbacks getFireTag getTag isCanFire reloadClip "
     "setCallbacks setFireTag setTag shoot unbindFmHud"},
    {"ZQXGearEngine", nullptr, nullptr,
     "applyFrom bindToHud gearDown gearUp getCurGear getCurPower getCurRPM getPowerLevel reset "
     "setPowerLevel shiftTo unbindFmHud"},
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

// The calls whose arguments name files, URLs or hosts, and what each names
// (ZQXCallRights::Arguments).
const struct Naming {
    const char* call;
    const char* arguments;
} kNaming[] = {
    {"WidgetUtil.getFile", "p"},
    {"WidgetUtil.findFiles", "f"},
    {"WidgetUtil.deleteFile", "p"},
    {"WidgetUtil.copyFile", "pp"},
    {"WidgetUtil.moveFile", "pp"},
    {"WidgetUtil.openFile", "@"},
    {"MetaPost.setFile", "-f"},
    {"System.download", "U--l"},
    {"XMLHttpRequest.open", "-u"},
    {"MetaPost.post", "u"},
    // A cookie call names a host first only in its longer form.
    {"ZQXUIPage.getCookie", "h-|-"},
    {"ZQXUIPage.setCookie", "h-s|--"},
    {"System.clearCookies", "h"},
    // The page a page item loads.
    {"ZQXUIPage.openURL", "i"},
    {"ZQXUIPage.postURL", "i-"},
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

const char* ZQXCallRights::Arguments(const char* call) {
    if (!call) return nullptr;
    for (const Naming& n : kNaming)
        if (std::strcmp(n.call, call) == 0) return n.arguments;
    return nullptr;
}

void ZQXCallRights::ForEachNaming(void (*visit)(const char* call, const char* arguments, void* data),
                                  void* data) {
    for (const Naming& n : kNaming)
        visit(n.call, n.arguments, data);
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
