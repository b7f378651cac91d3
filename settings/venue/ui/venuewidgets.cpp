// Shared pieces of the venue pages.
#include "settings/venue/ui/venuewidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "settings/domain/asktell.h"
#include "settings/venue/editoutcome.h"

namespace lume::settings {

KeysFirst::KeysFirst(QWidget* window, QList<QPair<int, QAbstractButton*>> bindings)
    : QObject(window), m_window(window), m_bindings(std::move(bindings))
{
}

void KeysFirst::watch()
{
    m_window->installEventFilter(this);
    for (QWidget* w : m_window->findChildren<QWidget*>()) w->installEventFilter(this);
}

bool KeysFirst::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    for (const auto& [k, button] : m_bindings) {
        if (k != key || !button || !button->isVisibleTo(m_window)) continue;
        // Only the controls of the window's active part: a hidden tab's
        // buttons are not pressed.
        if (!button->isEnabled()) return true;
        if (button->isCheckable()) button->toggle();
        else button->click();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

QComboBox* codeList(const char* objectName, QWidget* parent)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(objectName));
    return b;
}

void fillCodeList(QComboBox* box, const QList<QPair<QString, QString>>& entries, const QPair<QString, QString>& first)
{
    box->clear();
    if (!first.first.isEmpty()) box->addItem(first.first, first.second);
    for (const auto& [name, code] : entries) box->addItem(name, code);
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QString chosenCode(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void chooseCode(QComboBox* box, const QString& code)
{
    box->setCurrentIndex(box->findData(code.trimmed()));
}

void chooseMadeOrFirst(QComboBox* box, const QString& made)
{
    if (!made.isEmpty()) chooseCode(box, made);
    if ((made.isEmpty() || box->currentIndex() < 0) && box->count() > 0) box->setCurrentIndex(0);
}

QLineEdit* digitsEdit(const char* objectName, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(objectName));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

void tellRefusal(QWidget* window, const EditOutcome& outcome)
{
    AskOrTell(QStringLiteral("b"), outcome.message);
    if (outcome.focus.isEmpty()) return;
    if (auto* w = window->findChild<QWidget*>(outcome.focus)) w->setFocus();
}

} // namespace lume::settings
