// Chain monitor window (TFLsjk, "连锁监控"): whether the chain is on, its
// head office and branch, whether the head office answers, how many
// operations wait for upload and the oldest of them with why it failed;
// uploads the waiting operations by hand, oldest first.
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
    // BtnSdsc: uploads the queue oldest first; told when done or after the fifth failure.
    void uploadByHand();

    QLabel *stateLabel, *serverLabel, *branchLabel, *linkLabel, *countLabel, *oldestLabel;
    QPushButton *refreshButton, *uploadButton, *closeButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& m_session;
};

} // namespace lume::desk
