// Chain monitor window (TFLsjk, "连锁监控"): whether the chain is on, its
// head office and branch, whether the head office answers, how many
// operations wait for upload and the oldest of them with why it failed, and
// the cards whose balance at the head office is below zero and every card
// debit any branch has held there for more than an hour, and how many rows
// it sent again to a head office restored from a backup; uploads the
// waiting operations of the desk and of the membership program by hand,
// oldest first, and binds the branch id to this database after a question.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lume::desk {

class Session;

class ChainMonitorWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChainMonitorWindow(Session& session, QWidget* parent = nullptr);

    // BtnSxJK: reads the settings, tries the head office, counts the queue.
    void refresh();
    // BtnSdsc: uploads both queues oldest first, each however the other
    // ends; told when done, after the fifth failure, or when the head office
    // takes nothing from this database.
    void uploadByHand();
    // BtnBdbk: after a question, the head office takes this database as the
    // one of its branch id.
    void bindThisDatabase();

    QLabel *stateLabel, *serverLabel, *branchLabel, *linkLabel, *countLabel, *oldestLabel, *overdrawnLabel,
        *sentAgainLabel;
    QPushButton *refreshButton, *uploadButton, *bindButton, *closeButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& m_session;
};

} // namespace lume::desk
