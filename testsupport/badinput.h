// Types bad text and bad numbers into every box of an editor window and
// presses its save, then reads every table: nothing refused is stored, and
// each refusal is a message naming the box's caption. Types a NUL into every
// box of a window that searches: no database error. The boxes, their
// captions and the columns they are saved to are found from the window and a
// first save of good values, never from a list.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace lume::test {

class FakeMessages;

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

    // Presses each button of `window` on every tab (a button whose caption
    // `skip` matches is left alone: deleting, leaving, printing) and probes
    // the window it opens (see probeWindowsOpenedBy); a window that is itself
    // an editor (boxes and a save button) gets every case too. `where` names
    // the window in the findings.
    void probeButtonsOf(QWidget* window, const QString& where);
    // Runs `open` (a press, a command) and probes the window it shows, modal
    // or not: an editor (boxes and a save button) gets every case, opened
    // again by `open` while cases are left; another window gets its searches
    // probed and its buttons walked, down to a few windows deep.
    void probeWindowsOpenedBy(const std::function<void()>& open, const QString& where);

    // Types a NUL into every box of `window` on every tab and starts its
    // search (Enter, and each button whose caption `searchButtons` matches):
    // no database error, no message of a failure.
    void probeSearchBoxes(QWidget* window, const QString& where);

    // Captions of buttons not pressed (deleting, leaving, printing, exporting).
    QString skip = QStringLiteral("删除|删 除|退出|关闭|返回|打印|预览|导出|Excel|EXCEL|清空|初始化|注销|挂失|解挂|撤销|撤消|作废|停用|启用|恢复|还原|结账|结帐|交班|备份|上传|下载|升级|发送|拍照|读卡|写卡|发卡");
    QString searchButtons = QStringLiteral("查询|查找|搜索|检索|过滤|筛选|定位|刷新|确定");

    QList<ProbeFinding> failures;   // what the tests assert is empty
    QList<ProbeFinding> notes;      // editors or boxes that could not be tried
    QStringList editorsTried;       // objectNames of the editors met
    QStringList windowsMet;         // objectNames of every window opened
    int casesTried = 0;

    // Shapes of every column, as information_schema gives them.
    const QHash<QString, ColumnShape>& columns() const { return m_columns; }

private:
    struct Case;
    struct Editor;
    static constexpr int kDeepest = 2;
    void probeWindowsOpenedBy(const std::function<void()>& open, const QString& where, int depth);
    void walkButtons(QWidget* window, const QString& where, int depth);
    bool isEditor(QWidget* window) const;
    void runOpening(QWidget* dialog, Editor& e);
    QAbstractButton* saveButton(QWidget* dialog) const;
    QString pressSave(QAbstractButton* save, QWidget* dialog);
    void fillBaseline(QWidget* dialog, Editor& e);
    void mapColumns(Editor& e, const TableRows& before);
    void planCases(QWidget* dialog, Editor& e);
    bool tryCase(QWidget* dialog, Editor& e, const Case& c);
    qint64 nextTransaction() const;

    QSqlDatabase m_db;
    FakeMessages& m_messages;
    QHash<QString, ColumnShape> m_columns;   // "table.column" in lower case
    int m_counter = 0;
    TableRows m_rows;       // every table's rows when the next transaction was m_rowsAt
    qint64 m_rowsAt = -1;
};

} // namespace lume::test
