// Pieces the venue pages and dialogs share: drop-down lists holding a code
// per entry and digit-only fields (keys and refusals: recordpage.h).
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/venuelayout.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace lume::settings {

// An editor of one row: the session it saves through and whether it adds the
// row or changes it.
class EditorDialog : public RecordDialog {
protected:
    EditorDialog(const SettingsSession& session, EditMode mode, QWidget* parent)
        : RecordDialog(parent), m_session(session), m_db(session.db), m_mode(mode)
    {
    }

    const SettingsSession& m_session;
    QSqlDatabase m_db;
    EditMode m_mode;
};

// Reads a list for a window; an unreadable list is shown empty with a notice.
Choices choicesOr(const std::function<Choices()>& read);
Choices choicesOr(const QSqlDatabase& db, const QString& sql);

// A drop-down list whose entries carry their code.
QComboBox* codeList(const char* objectName, QWidget* parent);
// Fills it: `first` (name, code) when its name is not empty, then `entries`;
// the first entry chosen.
void fillCodeList(QComboBox* box, const QList<QPair<QString, QString>>& entries,
                  const QPair<QString, QString>& first = {});
// The chosen entry's code; empty when none is chosen.
QString chosenCode(const QComboBox* box);
// Chooses the entry of `code`; none when it is not listed.
void chooseCode(QComboBox* box, const QString& code);
// After a "+" refilled the list: the entry of the row just made (`made`,
// empty when none was made), else the first.
void chooseMadeOrFirst(QComboBox* box, const QString& made);

// A field taking the digits 0 to 9 only.
QLineEdit* digitsEdit(const char* objectName, const QString& text, QWidget* parent);
// A field taking an amount of money as every window shows one ("268.00"),
// with the places its column keeps.
QLineEdit* amountEdit(const char* objectName, const QString& text, QWidget* parent);

} // namespace lume::settings
