// Fuzzes the headless dialog answers file (--answers): any text parses, and
// every dialog shown afterwards gets an answer within its buttons.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PlatformDialogAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformDialogAnswers answers;
    answers.Parse(std::string(reinterpret_cast<const char*>(data), size), "answers.txt");
    PlatformDialogRequest alert;
    alert.title = "T";
    alert.buttons = {"OK", "Cancel"};
    PlatformDialogRequest input = alert;
    input.kind = PlatformDialogRequest::TextInput;
    input.defaultText = "start";
    for (int i = 0; i < 16; ++i) {
        const PlatformDialogRequest& request = i % 2 ? input : alert;
        PlatformDialogAnswer a = answers.Show(request);
        if (a.button < -1 || a.button >= static_cast<int>(request.buttons.size())) __builtin_trap();
    }
    return 0;
}
