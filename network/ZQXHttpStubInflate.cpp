#include "ZQXGenHttpHub.h"
#include "ZQXHttpInflate.h"

void ZQXGenHttpHubStub::StartInflate() {
    ZQXString coding;
    if (GetResponseHeader(ZQX_T("Content-Encoding"), coding) != 0) return;
    coding = coding.ToLowerCase();
    // Nothing to undo: an empty body (a 204 or 304 carries the coding of the
    // resource, not of a body), an empty coding or the identity.
    if (iContent.iBufSize == 0 || coding.Len() == 0 || coding == ZQX_T("identity")) return;
    lpInflate = std::make_shared<ZQXHttpInflate>(
        coding == ZQX_T("gzip") ? ZQXHttpInflate::kGzip : ZQXHttpInflate::kDeflate, iContent, iMaxBody);
}

bool ZQXGenHttpHubStub::InflateDone() const {
    return lpInflate && lpInflate->Done();
}

int ZQXGenHttpHubStub::FinishInflate() {
    std::shared_ptr<ZQXHttpInflate> job = std::move(lpInflate);
    if (job && job->Result() == -3) return FailOverBound("the inflated body passes its bound");
    if (job && job->Result() == -4) return FailOverPeersBound();
    if (!job || job->Result() != 0) return Fail("the gzip or deflate coding of the body is damaged");
    job->TakeOutput(iContent, iBodyHold);
    return SetState(STATE_DONE) == STATE_DONE ? 0 : -1;
}

std::shared_ptr<ZQXHttpInflate> ZQXGenHttpHubStub::InflateJob() const {
    return GetState() == STATE_INFLATING ? lpInflate : nullptr;
}
