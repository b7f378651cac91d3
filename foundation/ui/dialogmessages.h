// The message service's real dialogs: a modal message box with the request's
// caption, icon and buttons. Each program installs it at start.
#pragma once

#include <exception>

#include "foundation/base/messageservice.h"
#include "foundation/db/failuremessage.h"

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

// Tells the user that an action failed with `e`: the window's own `message`
// (or the lost connection's clear text), never the driver's text, which goes
// to the log.
void showFailure(const std::exception& e, const QString& message, const QString& caption = QStringLiteral("提示"));

} // namespace lume
