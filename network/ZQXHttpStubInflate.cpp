#include "ZQXAnswerText.h"
#include "ZQXGenHttpHub.h"
#include "ZQXHttpInflate.h"

void ZQXGenHttpHubStub::StartInflate() {
    ZQXString coding;
    GetResponseHeader(ZQX_T("Content-Encoding"), coding);
    coding = coding.ToLowerCase();
    // Nothing to undo: an empty body (a 204 or 304 carries the coding of the
    // resource, not of a body), an empty coding or the identity. A body
    // read as text is still decoded where a coded one would inflate.
    if (iContent.iBufSize == 0) return;
    if (coding.Len() == 0 || coding == ZQX_T("identity")) {
        if (iAsText || lpUnpack) lpInflate = std::make_shared<ZQXHttpInflate>(iContent, iBodyHold);
    } else {
        lpInflate = std::make_shared<ZQXHttpInflate>(
            coding == ZQX_T("gzip") ? ZQXHttpInflate::kGzip : ZQXHttpInflate::kDeflate, iContent, iMaxBody);
    }
    if (lpInflate && lpUnpack) lpInflate->UnpackWith(lpUnpack);
    if (lpInflate && iAsText) lpInflate->ReadAsText();
}

bool ZQXGenHttpHubStub::InflateDone() const {
    return lpInflate && lpInflate->Done();
}

int ZQXGenHttpHubStub::FinishInflate() {
    std::shared_ptr<ZQXHttpInflate> job = std::move(lpInflate);
    if (job && job->Result() == -3) return FailOverBound("the inflated body passes its bound");
    if (job && job->Result() == -4) return FailOverPeersBound();
    if (job && job->Result() == -5) return FailForMemory();
    if (!job || job->Result() != 0) return Fail("the gzip or deflate coding of the body is damaged");
    job->TakeOutput(iContent, iBodyHold);
    lpText = job->Text();
    return SetState(STATE_DONE) == STATE_DONE ? 0 : -1;
}

std::shared_ptr<ZQXHttpInflate> ZQXGenHttpHubStub::InflateJob() const {
    return GetState() == STATE_INFLATING ? lpInflate : nullptr;
}

std::shared_ptr<ZQXAnswerText> ZQXGenHttpHubStub::TakeBodyText() {
    if (!iAsText || GetState() != STATE_DONE) return nullptr;
    std::shared_ptr<ZQXAnswerText> text = std::move(lpText);
    return text ? text : std::make_shared<ZQXAnswerText>(); // an empty body
}
