// Message boxes for the message service.
#include "foundation/ui/dialogmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"

namespace lume {

namespace {

// Turns a MessageRequest into a modal QMessageBox and the user's click back into one of the Msg
// values. The static build() makes the box without showing it, and show() runs it and maps the
// answer through the same kButtons table that chose the buttons. installDialogMessages() must run
// before messages can reach these dialogs; showFailure() words an exception and passes it to
// showError().
QMessageBox::Icon iconFor(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair {
    int ours;
    QMessageBox::StandardButton theirs;
};
constexpr ButtonPair kButtons[] = {
    {MsgOk, QMessageBox::Ok},
    {MsgYes, QMessageBox::Yes},
    {MsgNo, QMessageBox::No},
    {MsgCancel, QMessageBox::Cancel},
};

} // namespace

QMessageBox* DialogMessages::build(const MessageRequest& request)
{
    // The texts break lines with "\r" as the old message boxes did.
    QString text = request.text;
    // Pairs go first: replacing "\r" alone first would turn "\r\n" into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');

    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(iconFor(request.icon));
    box->setWindowTitle(request.caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    QMessageBox::StandardButtons buttons;
    for (const ButtonPair& b : kButtons)
        if (request.buttons & b.ours) buttons |= b.theirs;
    // A request naming no button in kButtons still gets OK.
    if (!buttons) buttons = QMessageBox::Ok;
    box->setStandardButtons(buttons);
    for (const ButtonPair& b : kButtons)
        if (request.defaultButton == b.ours && (buttons & b.theirs)) box->setDefaultButton(b.theirs);
    return box;
}

int DialogMessages::show(const MessageRequest& request)
{
    QMessageBox* box = build(request);
    box->exec();
    // Read before the delete, since clickedButton() belongs to the box. With no button clicked
    // this is NoButton, which matches no row below.
    const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
    delete box;
    for (const ButtonPair& b : kButtons)
        if (chosen == b.theirs) return b.ours;
    // Closed without a button: the box's escape answer, else its default.
    return (request.buttons & MsgCancel) ? MsgCancel : request.defaultButton;
}

void installDialogMessages()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static DialogMessages dialogs;
    setMessageService(&dialogs);
}

void showFailure(const std::exception& e, const QString& message, const QString& caption)
{
    showError(failureMessage(e, message), caption);
}

} // namespace lume
