#pragma once
#include "AdNetFlexAdViewProtocol.h"

// A plain rectangle of a rich ad (its background colour), taking touches.
class AdNetPlainView : public AdNetFlexElement<UIView> {
public:
    explicit AdNetPlainView(const CGRect& frame) : AdNetFlexElement<UIView>(frame) { SetUserInteractionEnabled(true); }
    std::string FlexDescription() const override { return "AdNetPlainView"; }
};
