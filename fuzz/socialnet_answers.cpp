// Feeds arbitrary bytes to the social client's readers of what the network
// sends: the XML answer reader, and the log-in page's success URL, whose
// token is percent-decoded.
// Seeds: fuzz/corpus/socialnet_answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SNLoginDialog.h"
#include "SNXMLHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SNXMLHandler handler;
    handler.Parse(reinterpret_cast<const char*>(data), size);
    SNLoginDialog::AuthToken(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
