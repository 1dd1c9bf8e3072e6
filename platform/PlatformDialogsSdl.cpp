#include "PlatformDialogsSdl.h"

#include "PlatformWindow.h"

#include <SDL.h>

#include <vector>

PlatformDialogAnswer PlatformDialogsSdl::Show(const PlatformDialogRequest& request) {
    if (request.kind == PlatformDialogRequest::TextInput) {
        if (textAnswers_) return textAnswers_->Show(request);
        PlatformDialogAnswer answer;
        answer.text = request.defaultText;
        answer.note = "text input \"" + request.title + "\" has no window form and no answer file; cancelled";
        return answer;
    }

    std::vector<SDL_MessageBoxButtonData> buttons(request.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].flags = 0;
        buttons[i].buttonid = static_cast<int>(i);
        buttons[i].text = request.buttons[i].c_str();
    }
    // Return presses the last button (the confirming one), Escape the first.
    if (!buttons.empty()) {
        buttons.back().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.front().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = parent_ ? parent_->Handle() : nullptr;
    data.title = request.title.c_str();
    data.message = request.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();

    PlatformDialogAnswer answer;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        answer.note =
            "cannot show the message box \"" + request.title + "\": " + SDL_GetError() + "; cancelled";
        return answer;
    }
    answer.button = pressed >= 0 && pressed < data.numbuttons ? pressed : -1;
    return answer;
}
