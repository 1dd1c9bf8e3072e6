#pragma once
#include "ZQXObject.h"

// A node's material (colours, texture, drawing options). The material
// itself is not part of the engine yet: nodes hold one by reference only.
class ZQX3DMtl : public ZQXObject {};
