#pragma once
// The HUD text and score kinds of the factory's type table.
#include "ZQX3DHudScore.h"
#include "ZQX3DHudTextItem.h"
#include "ZQX3DHudTxtScore.h"

#define ZQX_HUD_TEXT_SCORE_TYPES                                                                                   \
    {"text", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudTextItem::Create(layer); }},               \
    {"score", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudScore::Create(layer); }},                 \
    {"txt_score", [](ZQXUI3DLayer* layer) -> ZQX3DHudItem* { return ZQX3DHudTxtScore::Create(layer); }},
