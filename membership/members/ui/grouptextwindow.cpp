// The group text-message window: the text, the question, the log.
#include "membership/members/ui/grouptextwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/appdir.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/widgetparts.h"

namespace lume::membership {

// Sends one typed text to a fixed list of members and logs what happens to each number. send()
// splits the members into usable numbers and skipped ones, asks, reads the modem settings and
// hands the job to a separate sending object that reports back by signals. That object is not a
// child of the window, so closing the window does not end it; the window merely stops listening.
GroupTextWindow::GroupTextWindow(const QList<TextRecipient>& members, QWidget* parent)
    : QDialog(parent), m_members(members)
{
    setObjectName(QStringLiteral("Tfdx"));
    setWindowTitle(QStringLiteral("短信内容"));
    auto* box = new QGroupBox(QStringLiteral("短信内容"), this);
    m_text = new QPlainTextEdit(box);
    m_text->setObjectName(QStringLiteral("Memo1"));
    (new QVBoxLayout(box))->addWidget(m_text);
    // The log is shown: the operator sees each number's outcome.
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Memo2"));
    m_log->setReadOnly(true);
    m_sendButton = namedButton("BUTBC", QStringLiteral("发送 [F5]"), this);
    auto* cancel = namedButton("BUTQX", QStringLiteral("取消 [F4]"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sendButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_log);
    layout->addLayout(buttons);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { send(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

bool GroupTextWindow::send()
{
    // F5 reaches send() even while the button is disabled, so the guard has to be here. The
    // QPointer turns null by itself once the sending object is deleted.
    if (m_send) return false;
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        showInfo(groupTextMsg::EmptyText, groupTextMsg::Caption);
        m_text->setFocus();
        return false;
    }
    const TextRecipients recipients = textRecipients(m_members);
    if (recipients.numbers.isEmpty()) {
        showInfo(groupTextMsg::NoNumbers, groupTextMsg::Caption);
        return false;
    }
    if (!askYesNo(groupTextMsg::question(int(recipients.numbers.size()), int(recipients.skipped.size())),
                  groupTextMsg::Caption))
        return false;
    // Read afresh for each send, so an edited settings file takes effect without reopening the
    // window.
    const TextModemSettings settings = readTextModemSettings(appPath(QStringLiteral("dx.ini")));
    if (!settings.complete) {
        showInfo(groupTextMsg::NoSettings, groupTextMsg::Caption);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The send owns itself: it goes on when this window is closed.
    auto* run = new GroupTextSend(settings, recipients.numbers, text);
    const bool started = run->start();
    QApplication::restoreOverrideCursor();
    // A run that did not start is not yet in m_send, so it is deleted here, after its error text
    // has been read, and the next attempt is free to begin.
    if (!started) {
        showInfo(run->errorText(), groupTextMsg::Caption);
        delete run;
        return false;
    }
    m_send = run;
    m_sendButton->setEnabled(false);
    // Skipped members are logged first, ahead of the lines the connected signals add.
    for (const TextRecipient& m : recipients.skipped) addLog(m.member + u' ' + m.mobile + groupTextMsg::Skipped);
    const int skipped = int(recipients.skipped.size());
    // The window is the receiver in both connections, so Qt drops them when it is destroyed and a
    // run still going cannot call into it.
    connect(run, &GroupTextSend::logLine, this, &GroupTextWindow::addLog);
    connect(run, &GroupTextSend::finished, this, [this, run, skipped] {
        const QString summary = groupTextMsg::summary(run->sentCount(), run->failedCount(), run->unsentCount(), skipped);
        addLog(summary);
        m_sendButton->setEnabled(true);
        showInfo(summary, groupTextMsg::Caption);
    });
    return true;
}

QStringList GroupTextWindow::log() const
{
    // Splitting an empty text would give one empty line, so an empty log is answered with an empty
    // list.
    const QString all = m_log->toPlainText();
    return all.isEmpty() ? QStringList() : all.split(u'\n');
}

void GroupTextWindow::addLog(const QString& line) { m_log->appendPlainText(line); }

void GroupTextWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: send(); return;
    case Qt::Key_F4:
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace lume::membership
