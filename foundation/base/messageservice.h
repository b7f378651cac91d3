// The message service: every box the programs show goes through it, so the
// logic can speak to the user without widgets and tests can answer for them.
#pragma once

#include <QString>

namespace lume {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton {
    MsgOk = 0x1,
    MsgYes = 0x2,
    MsgNo = 0x4,
    MsgCancel = 0x8,
};

struct MessageRequest {
    MsgIcon icon = MsgIcon::Information;
    QString caption;
    QString text;
    int buttons = MsgOk;
    int defaultButton = MsgOk;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the message and returns the button the user chose.
    virtual int show(const MessageRequest& request) = 0;
};

// The installed service (a console one until a program installs its dialogs).
MessageService& messages();
// Installs `service` (not owned); nullptr puts the console service back.
void setMessageService(MessageService* service);

// Shorthands; the caption defaults to "提示".
void showInfo(const QString& text, const QString& caption = QStringLiteral("提示"));
void showWarning(const QString& text, const QString& caption = QStringLiteral("提示"));
void showError(const QString& text, const QString& caption = QStringLiteral("提示"));
bool askYesNo(const QString& text, const QString& caption = QStringLiteral("提示"), int defaultButton = MsgYes);
// MsgYes, MsgNo or MsgCancel
int askYesNoCancel(const QString& text, const QString& caption = QStringLiteral("提示"));

// kind "a": Yes/No question, true on Yes; "err": error box; anything else: an
// information box. Caption "提示". True for the last two.
bool ShowMessageKind(const QString& kind, const QString& text);


} // namespace lume
