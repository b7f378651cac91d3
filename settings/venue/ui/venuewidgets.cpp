// Shared pieces of the venue pages.
#include "settings/venue/ui/venuewidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/dialogmessages.h"
#include "settings/domain/asktell.h"
#include "settings/venue/editoutcome.h"

namespace lume::settings {

// Builds, fills and reads the drop-down lists and fields that the venue pages share. Entries
// arrive as name and code pairs, go into a box with the name as text and the code as item data,
// and are chosen or read back by that code. Lists read through choicesOr turn a database error
// into a notice and an empty list, so the window still opens.
Choices choicesOr(const std::function<Choices()>& read)
{
    try {
        return read();
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return {};
    }
}

Choices choicesOr(const QSqlDatabase& db, const QString& sql)
{
    return choicesOr([&] { return readChoices(db, sql); });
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
    // Index -1 means nothing is chosen, which chosenCode gives back as an empty code.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QString chosenCode(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void chooseCode(QComboBox* box, const QString& code)
{
    // findData gives -1 for an unlisted code, which clears the choice; chooseMadeOrFirst tests for
    // that.
    box->setCurrentIndex(box->findData(code.trimmed()));
}

void chooseMadeOrFirst(QComboBox* box, const QString& made)
{
    if (!made.isEmpty()) chooseCode(box, made);
    // Also reached when `made` is set but the refilled list lacks it.
    if ((made.isEmpty() || box->currentIndex() < 0) && box->count() > 0) box->setCurrentIndex(0);
}

QLineEdit* digitsEdit(const char* objectName, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(objectName));
    // The pattern accepts an empty text too, so a required field needs its own test.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* amountEdit(const char* objectName, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(objectName));
    limitToAmount(e);
    return e;
}

} // namespace lume::settings
