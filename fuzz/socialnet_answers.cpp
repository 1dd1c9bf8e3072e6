// Feeds arbitrary bytes to the social client's readers of what the network
// sends: the XML answer reader, the log-in page's success URL, whose token
// is percent-decoded, and the session values of a getSession answer (the
// input's lines: uid, session key, secret, expiry).
// Seeds: fuzz/corpus/socialnet_answers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "SNLoginDialog.h"
#include "SNSessionValues.h"
#include "SNXMLHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SNXMLHandler handler;
    handler.Parse(text.data(), text.size());
    SNLoginDialog::AuthToken(text);
    std::istringstream lines(text);
    std::string uid, key, secret, expires;
    std::getline(lines, uid);
    std::getline(lines, key);
    std::getline(lines, secret);
    std::getline(lines, expires);
    SNSessionValues values;
    values.FromAnswer(uid, key, secret, expires, 1700000000000);
    return 0;
}
