// Group text-message window (Tfdx, "短信内容"): one typed text to every
// member of the member window's list through the GSM modem, with a log of
// what the modem reports for each number.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include "membership/members/grouptext.h"

class QPlainTextEdit;
class QPushButton;

namespace lume::membership {

class GroupTextWindow : public QDialog {
    Q_OBJECT
public:
    // `members`: the list's card numbers and mobiles, in list order.
    explicit GroupTextWindow(const QList<TextRecipient>& members, QWidget* parent = nullptr);

    // "发送 [F5]": asks, then starts the send; true when one started.
    bool send();
    // The send in progress, null when none.
    GroupTextSend* running() const { return m_send; }
    QStringList log() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addLog(const QString& line);

    QList<TextRecipient> m_members;
    QPointer<GroupTextSend> m_send;
    QPlainTextEdit* m_text;
    QPlainTextEdit* m_log;
    QPushButton* m_sendButton;
};

} // namespace lume::membership
