// Screen lock window.
#include "desk/shell/screenlock.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "foundation/base/messageservice.h"
#include "foundation/ui/transparentbutton.h"

namespace lume::desk {

// Puts a frameless, modal window in front of the desk and holds it there until the password
// matches. A click on the button or Enter in the field leads to tryUnlock, which sets m_unlocked
// and accepts the dialog. The other handlers swallow Esc, Alt+F4 and close requests, and
// closeEvent goes by m_unlocked. The account is held by reference, so its password is read at each
// try, not copied at the start.
ScreenLock::ScreenLock(const OperatorAccount& account, QWidget* parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("TFsdxt"));
    setWindowTitle(QStringLiteral("锁定系统"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    setFixedSize(395, 222);

    promptLabel = new QLabel(QStringLiteral("请输入解锁密码"), this);
    promptLabel->setObjectName(QStringLiteral("Label1"));
    promptLabel->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold;"));
    promptLabel->setGeometry(40, 60, 315, 28);

    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("emm"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setGeometry(40, 100, 220, 28);

    unlockButton = new TransparentButton(this);
    unlockButton->setObjectName(QStringLiteral("BtnJs"));
    unlockButton->setCaption(QStringLiteral("解锁"));
    unlockButton->setTextAlign(TransparentButton::ttaCenter);
    unlockButton->setFrameStyle(TransparentButton::fsLight);
    unlockButton->setFontColor(Qt::white);
    unlockButton->setGeometry(275, 98, 80, 32);

    connect(unlockButton, &TransparentButton::OnClick, this, &ScreenLock::tryUnlock);
    // A key press goes to the focused child before the dialog, so the field and the button are
    // both filtered.
    passwordEdit->installEventFilter(this);
    unlockButton->installEventFilter(this);

    // Centres by the screen area free of task bars: with 1920x1040 at the origin, (959, 519) minus
    // (197, 110) places the window at (762, 409).
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    passwordEdit->setFocus();
}

ScreenLock::~ScreenLock() = default;

ScreenLock* ScreenLock::openOver(const QWidget* parent)
{
    // Only direct children count, so a lock belonging to a nested widget is not found.
    return parent ? parent->findChild<ScreenLock*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScreenLock::lockScreen(const OperatorAccount& account, QWidget* parent)
{
    if (openOver(parent)) return;
    ScreenLock* w = new ScreenLock(account, parent);
    w->exec();
    delete w;
}

void ScreenLock::tryUnlock()
{
    // Only the typed text is trimmed, so blanks around it do not matter, while upper and lower
    // case do.
    if (passwordEdit->text().trimmed() == m_account.password) {
        // Must be set before accept(), so that a close event arriving while the dialog finishes
        // gets through closeEvent.
        m_unlocked = true;
        accept();
        return;
    }
    showInfo(QStringLiteral("密码错误！"), QStringLiteral("提示信息"));
    passwordEdit->clear();
    passwordEdit->setFocus();
}

// QDialog sends Esc and close requests here; calling the base would end exec() with m_unlocked
// still false.
void ScreenLock::reject() {}

void ScreenLock::closeEvent(QCloseEvent* e)
{
    if (m_unlocked) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

bool ScreenLock::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_F4 && (ke->modifiers() & Qt::AltModifier)) return true;
        if (ke->key() == Qt::Key_Escape) return true;
        // Enter counts only in the field. Returning true also keeps it from QDialog's own
        // default-button handling.
        if (watched == passwordEdit && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            tryUnlock();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ScreenLock::keyPressEvent(QKeyEvent* e)
{
    // Catches the same keys when they reach the dialog itself, past the filter on the children.
    if ((e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ScreenLock::paintEvent(QPaintEvent*)
{
    // The background picture, stretched over the whole window.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    // A one-pixel pen draws one pixel beyond the rectangle's size, so 395x222 is reduced to
    // 394x221 to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace lume::desk
