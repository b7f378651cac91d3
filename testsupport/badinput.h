// A visitor of the window walker (windowwalk.h) that types bad text and bad
// numbers into every field of every editor the walk meets (one-line boxes,
// editable drop-downs, multi-line boxes, spin and date boxes: windowfields.h)
// and presses its save, then reads every table: nothing refused is stored,
// what a field may hold (a spin box's places, a date box's last day, a line
// break in a multi-line box) is stored as it holds it, and each refusal is a
// message naming the field's caption. Into every box of every other
// window, page and dialog (the searches) it types a NUL and starts the
// search: no database error. The boxes, their captions and the columns they
// are saved to are found from the windows and a first save of good values,
// never from a list.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/db/datacontrol.h"
#include "testsupport/windowwalk.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace lume::test {

class FakeMessages;

// A walk of a program's windows takes longer than QtTest's five minutes a
// test function: given as long as CTest gives the test (fifteen minutes),
// unless told otherwise. Called before the test object runs.
void allowLongWalks();

// Every table's rows, each as its columns' texts, as one statement reads them.
class TableRows {
public:
    static TableRows read(const QSqlDatabase& db);
    // The rows of `after` that `before` does not hold, per table.
    static QList<QPair<QString, QMap<QString, QString>>> added(const TableRows& before, const TableRows& after);

private:
    QHash<QString, QSet<QString>> m_rows;   // table -> rows as JSON objects of texts
};

// A column as the schema declares it.
struct ColumnShape {
    QString type;          // data_type
    int maxChars = 0;      // varchar(n); 0: no limit
    int precision = 0;     // numeric(p,s); 0 where not numeric
    int scale = 0;
    QString column;        // "table.column" in lower case, where it was found
    bool numeric() const { return precision > 0 || type == u"integer" || type == u"smallint" || type == u"bigint"; }
};

// What went wrong in one case, or a note on what could not be tried.
struct ProbeFinding {
    QString window;   // the editor's objectName
    QString box;      // the box's stable name
    QString caption;
    QString typed;
    QString problem;
    QString text() const;
};

class BadInputProbe {
public:
    BadInputProbe(const QSqlDatabase& db, FakeMessages& messages);
    ~BadInputProbe();
    BadInputProbe(const BadInputProbe&) = delete;
    BadInputProbe& operator=(const BadInputProbe&) = delete;

    // The walker's visitor (pass it as std::ref(probe), and set the walker's
    // visitEveryOpening so an editor a save closed is seen again): an editor
    // (boxes and a save button) gets its cases one after the other, across
    // as many openings as it takes; a window, dialog or page that is no
    // editor gets its searches tried.
    void operator()(const WalkStop& stop);

    // Types a NUL into every box `window` shows and starts its search
    // (Enter, and each button whose caption `searchButtons` matches): no
    // database error, no message of a failure.
    void probeSearchBoxes(QWidget* window, const QString& where);

    QString searchButtons = QStringLiteral("^(查询|查找|搜索|检索|过滤|筛选|定位|刷新)");

    QList<ProbeFinding> failures;   // what the tests assert is empty
    QList<ProbeFinding> notes;      // editors or boxes that could not be tried
    QStringList editorsTried;       // objectNames of the editors met
    int casesTried = 0;
    // The failures and, with `withNotes`, the notes as lines of text.
    QString report(bool withNotes = false) const;

private:
    struct Case;
    struct Editor;
    void runOpening(QWidget* dialog, Editor& e);
    QString pressSave(QAbstractButton* save);
    void fillBaseline(QWidget* dialog, Editor& e);
    void fillEmpty(QWidget* box, const QString& password);
    static bool takesTyping(QWidget* box);
    bool tickChoices(QWidget* dialog);
    bool addLines(QWidget* dialog);
    bool pickValues(QWidget* dialog);
    void fillWindowsOpenedBy(QAbstractButton* button);
    static QList<QPointer<QAbstractButton>> buttonsOf(QWidget* dialog, const QRegularExpression& caption);
    static bool pressable(const QPointer<QAbstractButton>& b, QWidget* dialog);
    void mapColumns(Editor& e, const TableRows& before);
    void planCases(QWidget* dialog, Editor& e);
    void planValues(QWidget* box, Editor& e, const QString& id);
    bool tryCase(QWidget* dialog, Editor& e, const Case& c);
    qint64 writesSoFar() const;
    bool changedSince(const TableRows& before) const;

    QSqlDatabase m_db;
    FakeMessages& m_messages;
    QHash<QString, ColumnShape> m_columns;   // "table.column" in lower case
    QHash<QString, Editor*> m_editors;        // by window objectName
    QSet<QString> m_searched;                 // windows and pages whose searches were tried
    int m_counter = 0;
    TableRows m_rows;   // every table's rows when the writes so far were m_rowsAt
    qint64 m_rowsAt = -1;
    StatementFailureWatcher m_previousWatcher = nullptr;
};

// Walks a program's windows with a probe as the visitor: `walk` is handed the
// walker (set to see a window each time it is opened), questions are
// answered No but where a save asks; what was tried goes to the log. The
// failures as lines of text: empty when there were none.
QString probeWalk(const QSqlDatabase& db, FakeMessages& messages, const std::function<void(WindowWalker&)>& walk);

} // namespace lume::test
