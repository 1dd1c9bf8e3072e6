/*
 * Decides which end-screen controls a video offers, from the control mode and what was supplied,
 * and passes the publisher delegate to the buttons' openers.
 */
#include "AdNetVideoInfo.h"

#include "AdNetOpener.h"
#include "AdNetVideoPlayerButton.h"

bool AdNetVideoInfo::HasReplayButton() const {
    return iControlMode == 2 && lpReplayDown && lpReplayUp;
}

bool AdNetVideoInfo::HasInteractionButtons() const {
    return iControlMode == 2 && !iButtons.empty();
}

void AdNetVideoInfo::SetPubDelegate(AdNetDelegateWrapper* wrapper) {
    for (const auto& button : iButtons)
        if (button && button->Opener()) button->Opener()->SetPublisherDelegate(wrapper);
}
