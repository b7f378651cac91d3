// Pieces the venue pages and dialogs share: keys a window sees before its
// controls, drop-down lists holding a code per entry, digit-only fields and
// telling the user why a save was refused.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "settings/listpages/ui/recordpage.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace lume::settings {

struct EditOutcome;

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

// Tells the user why `outcome` was not saved ("提示信息") and moves the
// focus to the field it names in `window`.
void tellRefusal(QWidget* window, const EditOutcome& outcome);
// The end of a dialog's save: refused, the user is told why; saved, the
// dialog closes naming the row.
void endSave(RecordDialog* dialog, const EditOutcome& outcome);

} // namespace lume::settings
