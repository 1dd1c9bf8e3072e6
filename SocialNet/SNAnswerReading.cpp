#include "SNAnswerReading.h"

#include <cstring>
#include <utility>
#include <vector>

#include "ZQXAnswerText.h"

SNAnswerReading::SNAnswerReading(int status, ZQXDataBuf& body, ZQXPeerHold& hold) : iStatus(status) {
    iBody.MoveFrom(body);
    iHold.Merge(hold);
    iHandler.SetStopFlag(&iStop);
    iThread = std::thread([this] {
        iHandler.Parse(reinterpret_cast<const char*>(iBody.lpBuf), static_cast<size_t>(iBody.iBufSize));
        if (iHandler.ParseError().empty()) MakeTexts();
        iDone.store(true);
    });
}

SNAnswerReading::~SNAnswerReading() {
    iStop.store(true);
    iThread.join();
}

void SNAnswerReading::MakeTexts() {
    // The body is read: it goes before the texts are made beside the
    // answer's values.
    {
        ZQXDataBuf read;
        read.MoveFrom(iBody);
    }
    iHold.Set(0);
    std::vector<SNValue*> left{&iHandler.RootObject()};
    while (!left.empty() && !iStop.load()) {
        SNValue* v = left.back();
        left.pop_back();
        for (SNValue& item : v->Items())
            left.push_back(&item);
        const SNValue::Kind kind = v->GetKind();
        const std::string& text = v->GetText();
        if ((kind != SNValue::kString && kind != SNValue::kData && kind != SNValue::kJSON) ||
            text.size() < kMadeFrom)
            continue;
        // Up to its first NUL, as the engine's text always read it.
        v->SetMade(ZQXAnswerText::Make(text.c_str(), static_cast<int>(std::strlen(text.c_str()))));
    }
}
