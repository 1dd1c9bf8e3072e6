/*
 * Answers for one part of a batch from fields the batch stub fills in, so an item reads it like a
 * response of its own.
 */
#include "ZQXGenFileLoader.h"

int ZQXGenBatchStub::FakeHttpStub::GetLastModified(ZQXDate& date) {
    date.Now(); // a batch part carries no Last-Modified
    return 0;
}

// Other header names leave value untouched and still return 0.
int ZQXGenBatchStub::FakeHttpStub::GetResponseHeader(const ZQXString& name, ZQXString& value) {
    const ZQXString lower = name.ToLowerCase();
    if (lower == ZQX_T("content-type"))
        value = sType;
    else if (lower == ZQX_T("cache-control"))
        value.Format(ZQX_T("max-age=%d"), iMaxAge);
    return 0;
}

int ZQXGenBatchStub::FakeHttpStub::ReadAllData(ZQXDataBuf& buf) {
    if (iLength > 0) buf.PackData(lpData, iLength);
    return 0;
}
