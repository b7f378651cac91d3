// The keys the guest-services windows answer: a confirm key (F9 unless
// told) presses the confirm button, Esc (and a cancel key when told)
// closes, Enter walks the fields and from the last one to the confirm
// button, or runs what a field asks of it.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <functional>

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace lume::desk {

// A quantity box: digits and points only (a malformed number is the
// dialog's to refuse).
QLineEdit* quantityEdit(const char* objectName, QWidget* parent);
// A text box no wider than its column, so the database never cuts a text.
QLineEdit* textField(const char* objectName, int maxLength, QWidget* parent);

class FormDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // `order`: the fields Enter walks; `confirm` pressed by the confirm key
    // and by Enter on it.
    void setEnterOrder(const QList<QWidget*>& order, QPushButton* confirm);
    // Enter in `field` runs `run`.
    void onEnter(QWidget* field, std::function<void()> run);
    void setKeys(int confirmKey, int cancelKey) { m_confirmKey = confirmKey; m_cancelKey = cancelKey; }
    // "确定[F9]" and "取消[ESC]" at the right of a row added to `root`; the
    // second closes the dialog. The first, not yet connected.
    QPushButton* addConfirmButtons(QBoxLayout* root);
    // Where Enter goes from `field`; the next of the order by default.
    virtual QWidget* nextAfter(QWidget* field) const;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<QWidget*> m_order;
    QPushButton* m_confirm = nullptr;

private:
    QMap<QObject*, std::function<void()>> m_enterActions;
    int m_confirmKey = Qt::Key_F9;
    int m_cancelKey = Qt::Key_Escape;
};

} // namespace lume::desk
