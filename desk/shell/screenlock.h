// Screen lock of the front desk: stays in front until the logged-in
// operator's password is typed.
#pragma once

#include <QDialog>

#include "foundation/auth/operatoraccount.h"

class QLabel;
class QLineEdit;

namespace lume {
class TransparentButton;
}

namespace lume::desk {

// Screen lock window (TFsdxt).
class ScreenLock : public QDialog {
    Q_OBJECT
public:
    // Unlocks with `account`'s password; the account must outlive the lock.
    explicit ScreenLock(const OperatorAccount& account, QWidget* parent = nullptr);
    ~ScreenLock() override;

    // Creates the lock over `parent` when none is open there, shows it
    // modally and frees it.
    static void lockScreen(const OperatorAccount& account, QWidget* parent);
    // The lock open over `parent`, or nullptr.
    static ScreenLock* openOver(const QWidget* parent);

    bool unlocked() const { return m_unlocked; }

public Q_SLOTS:
    void tryUnlock();
    // Esc and every other way of cancelling leave the lock in front.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    const OperatorAccount& m_account;
    bool m_unlocked = false;

public:
    QLabel* promptLabel = nullptr;            // "请输入解锁密码"
    QLineEdit* passwordEdit = nullptr;
    TransparentButton* unlockButton = nullptr;  // "解锁"
};

} // namespace lume::desk
