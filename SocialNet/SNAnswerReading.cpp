#include "SNAnswerReading.h"

#include <utility>

SNAnswerReading::SNAnswerReading(int status, std::string text) : iStatus(status), sText(std::move(text)) {
    iHandler.SetStopFlag(&iStop);
    iThread = std::thread([this] {
        iHandler.Parse(sText.data(), sText.size());
        iDone.store(true);
    });
}

SNAnswerReading::~SNAnswerReading() {
    iStop.store(true);
    iThread.join();
}
