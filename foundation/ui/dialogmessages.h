// The message service's real dialogs: a modal message box with the request's
// caption, icon and buttons. Each program installs it at start.
#pragma once

#include "foundation/base/messageservice.h"

class QMessageBox;

namespace lume {

class DialogMessages final : public MessageService {
public:
    int show(const MessageRequest& request) override;
    // The box as it would be shown (tests look at it without a user).
    static QMessageBox* build(const MessageRequest& request);
};

// Installs one process-wide DialogMessages as the message service.
void installDialogMessages();

} // namespace lume
