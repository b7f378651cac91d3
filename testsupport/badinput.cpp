// Bad text and numbers typed into every box of every editor the walk meets.
#include "testsupport/badinput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QRadioButton>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QDoubleValidator>
#include <QFile>
#include <QIntValidator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "foundation/base/messageservice.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/windowfields.h"

namespace lume::test {

namespace {

// The driver's texts that reach the log while a probe runs: a statement the
// database refused. The offscreen platform's note on size hints, which every
// shown window makes, is left out.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    if (type == QtWarningMsg || type == QtCriticalMsg) g_warnings << text;
    if (g_previous) g_previous(type, context, text);
}

// A statement the server did not run, as the data layer tells of it: seen
// even where the window catches the failure and says nothing.
void recordFailedStatement(const QString& sql, const QString& error)
{
    g_warnings << QStringLiteral("ERROR %1 in: %2").arg(error, sql.simplified().left(160));
}

// The warnings of statements that failed on the server since it was made:
// those the data layer saw, and those the server's own log has for this
// database where the test command keeps one (LUME_PG_LOG, a line per
// message, each starting "db=<database>,"), so a statement run past the
// data layer is seen too.
class WarningsKept {
public:
    explicit WarningsKept(const QSqlDatabase& db) : m_database(db.databaseName())
    {
        g_warnings.clear();
        m_log.setFileName(qEnvironmentVariable("LUME_PG_LOG"));
        if (!m_log.fileName().isEmpty() && m_log.open(QIODevice::ReadOnly)) m_from = m_log.size();
    }
    QStringList failures()
    {
        static const QRegularExpression failed(QStringLiteral("rolled back|ERROR|QPSQL|unterminated|invalid byte"));
        QStringList out;
        for (const QString& w : g_warnings)
            if (failed.match(w).hasMatch()) out << w;
        if (m_log.isOpen() && m_log.seek(m_from)) {
            const QString mine = QStringLiteral("db=%1,").arg(m_database);
            for (const QByteArray& line : m_log.readAll().split('\n')) {
                const QString l = QString::fromUtf8(line);
                if (l.startsWith(mine) && l.contains(QLatin1String("ERROR:")))
                    out << QStringLiteral("server log: ") + l.mid(mine.size()).simplified();
            }
        }
        return out;
    }

private:
    QString m_database;
    QFile m_log;
    qint64 m_from = 0;
};

// Whether a refusal names the box shown under `caption`: the caption, or all
// of it but one character ("床位数有误！" under "床位数量").
bool namesBox(const QString& message, const QString& caption)
{
    if (message.contains(caption)) return true;
    // a date typed into a box captioned as a time ("预抵时间") is refused by its date part ("预抵日期")
    if (caption.contains(QStringLiteral("时间"))
        && message.contains(QString(caption).replace(QStringLiteral("时间"), QStringLiteral("日期"))))
        return true;
    if (caption.size() < 3) return false;
    for (int i = 0; i < caption.size(); ++i) {
        QString shorter = caption;
        shorter.remove(i, 1);
        if (message.contains(shorter)) return true;
    }
    return false;
}

// What a user is told when a statement failed rather than being refused.
bool failureText(const QString& text)
{
    // "错误" alone is how a refusal words a wrong entry ("登录密码错误！")
    static const QRegularExpression failed(QStringLiteral("失败|异常|数据库错误|ERROR|error"));
    return failed.match(text).hasMatch();
}

QStringList publicTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select table_name from information_schema.tables where table_schema='public' "
                          "and table_type='BASE TABLE' order by table_name"));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

bool decimalText(const QString& t)
{
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    return shape.match(t.trimmed()).hasMatch();
}

bool takesMinus(QWidget* field)
{
    const QLineEdit* box = lineOf(field);
    const QValidator* v = box ? box->validator() : nullptr;
    if (!v) return false;
    QString t = QStringLiteral("-7");
    int pos = 0;
    return v->validate(t, pos) != QValidator::Invalid;
}

// A number's value as a double, where the text is one (full-width digits
// read as their digits, "1e5" as 100000).
std::optional<double> numberIn(QString t)
{
    for (QChar& c : t)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Whether a spin or date box's value, or a multi-line box's text, is the
// same as another in fieldText's form: a date by its day.
bool sameValue(FieldKind kind, const QString& a, const QString& b)
{
    if (kind == FieldKind::Date) return a.left(10) == b.left(10);
    if (kind == FieldKind::Number) return a.toDouble() == b.toDouble();
    return a == b;
}

// The refused text's two letters with what was taken out between them
// ("甲?乙", "甲乙"), kept as some form of it.
bool holdsLettersOf(const QString& stored)
{
    static const QRegularExpression letters(QStringLiteral("甲.{0,2}乙"), QRegularExpression::DotMatchesEverythingOption);
    return letters.match(stored).hasMatch();
}

// Whether `stored`, written by a save of the refused `typed`, was made of
// it: it holds the text or a form of it (its letters around what was taken
// out, its run of W's cut to a column), or a number near it; in the box's
// own column (`own`) anything but the good text `good` was, however it was
// read (rounded, cut, its digits taken one way or another).
bool madeOfRefused(const QString& typed, bool number, const QString& good, const QString& stored, bool own)
{
    if (!number) {
        static const QRegularExpression run(QStringLiteral("W{8,}"));
        if (stored.contains(typed) || (typed.contains(QChar(1)) && stored.contains(QChar(1)))) return true;
        if (typed.startsWith(u'甲') && holdsLettersOf(stored)) return true;
        if (typed.startsWith(u'W') && run.match(stored).hasMatch()) return true;
        return own && stored.trimmed() != good.trimmed();
    }
    const std::optional<double> typedNumber = numberIn(typed), storedNumber = numberIn(stored), goodNumber = numberIn(good);
    if (storedNumber && typedNumber && std::abs(*storedNumber - *typedNumber) < 0.01 && *typedNumber != 0) return true;
    return own && (!storedNumber || !goodNumber || *storedNumber != *goodNumber);
}

// Whether `stored`, written by a save of what a field may hold (`held`, in
// fieldText's form), is as the field holds it: in its own column (`own`)
// the same value; elsewhere no form of it (a number rounded or cut to fewer
// places, a date of its far year another day, its text's letters without
// what the field held between them).
bool storedAsHeld(FieldKind kind, const QString& held, const QString& stored, bool own)
{
    if (kind == FieldKind::Date) {
        if (own) return stored.left(10) == held.left(10);
        const int year = held.left(4).toInt();
        const bool farYear = year < 1900 || year > 2200;
        return !(farYear && stored.startsWith(held.left(5)) && stored.left(10) != held.left(10));
    }
    if (kind == FieldKind::Number) {
        const std::optional<double> s = numberIn(stored);
        const double h = held.toDouble();
        if (own) return s && std::abs(*s - h) < 1e-9;
        if (!s || std::abs(*s - h) < 1e-9) return true;
        // rounded or cut to two places or more, but fewer than it holds
        const int places = held.contains(u'.') ? int(held.size() - held.indexOf(u'.') - 1) : 0;
        for (int k = 2; k < places; ++k) {
            const double scale = std::pow(10.0, k);
            if (std::abs(*s - std::round(h * scale) / scale) < 1e-9 || std::abs(*s - std::trunc(h * scale) / scale) < 1e-9)
                return false;
        }
        return true;
    }
    if (own) return stored == held;
    return !holdsLettersOf(stored) || stored.contains(held);
}

} // namespace

void allowLongWalks()
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
}

// ---- The tables' rows ---------------------------------------------------------

TableRows TableRows::read(const QSqlDatabase& db)
{
    static QHash<QString, QStringList> tablesOf;
    QStringList& tables = tablesOf[db.databaseName() + db.connectionName()];
    if (tables.isEmpty()) tables = publicTables(db);
    QStringList parts;
    for (const QString& t : tables)
        parts << QStringLiteral("select '%1', (select jsonb_object_agg(key, value) from jsonb_each_text(to_jsonb(x)))::text "
                                "from %1 x")
                     .arg(t);
    TableRows out;
    QSqlQuery q(db);
    if (!q.exec(parts.join(QStringLiteral(" union all ")))) qFatal("reading every table failed: %s", qPrintable(q.lastError().text()));
    while (q.next()) out.m_rows[q.value(0).toString()].insert(q.value(1).toString());
    return out;
}

QList<QPair<QString, QMap<QString, QString>>> TableRows::added(const TableRows& before, const TableRows& after)
{
    QList<QPair<QString, QMap<QString, QString>>> out;
    for (auto t = after.m_rows.begin(); t != after.m_rows.end(); ++t) {
        const QSet<QString> old = before.m_rows.value(t.key());
        for (const QString& row : t.value()) {
            if (old.contains(row)) continue;
            QMap<QString, QString> values;
            const QJsonObject o = QJsonDocument::fromJson(row.toUtf8()).object();
            for (auto c = o.begin(); c != o.end(); ++c) values.insert(c.key(), c.value().toString());
            out << qMakePair(t.key(), values);
        }
    }
    return out;
}

// ---- Findings ---------------------------------------------------------------

QString ProbeFinding::text() const
{
    QString shown = typed;
    shown.replace(QChar(0), QStringLiteral("\\0")).replace(u'\t', QStringLiteral("\\t")).replace(u'\n', QStringLiteral("\\n"));
    shown.replace(QChar(1), QStringLiteral("\\x01"));
    if (shown.size() > 24) shown = shown.left(12) + QStringLiteral("…(%1)").arg(typed.size());
    return QStringLiteral("%1 %2 [%3] \"%4\": %5").arg(window, box, caption, shown, problem);
}

// ---- The probe ----------------------------------------------------------------

struct BadInputProbe::Case {
    QString box;
    QString typed;
    bool number = false;
    bool everyChoice = false;   // typed with the window's choices all made
    // What the field may hold: stored as it holds it, or refused naming it
    // (a spin or date box's value, a line break in a multi-line box); else
    // what is typed must be refused.
    bool mayHold = false;
};

struct BadInputProbe::Editor {
    QString where;
    QString window;
    bool baselined = false;
    QString baselineRefusal;
    bool chooser = false;   // its 确定 picks a line; its boxes search
    bool criteria = false;  // its 确定 closes it writing nothing: it hands back what to search
    int remedy = 0;         // 1: its values picked; 2: and its choices made; 3: and a line added
    QHash<QString, QString> baseline;      // box -> good text of this opening
    QHash<QString, QString> captions;
    QHash<QString, FieldKind> kinds;
    QList<Case> cases;
    int next = -1;   // -1: not planned yet
};

namespace {
// Every column each editor's box was saved to, kept across the openings of
// the same editor (its add and its change).
QHash<QString, ColumnShape>& savedShapes()
{
    static QHash<QString, ColumnShape> shapes;
    return shapes;
}
}

BadInputProbe::BadInputProbe(const QSqlDatabase& db, FakeMessages& messages) : m_db(db), m_messages(messages)
{
    g_previous = qInstallMessageHandler(recordWarning);
    m_previousWatcher = watchStatementFailures(recordFailedStatement);
    QSqlQuery q(db);
    q.exec(QStringLiteral("select table_name, column_name, data_type, coalesce(character_maximum_length,0), "
                          "coalesce(numeric_precision,0), coalesce(numeric_scale,0) from information_schema.columns "
                          "where table_schema='public'"));
    // A counter of the statements that write, for telling a save that wrote
    // from one refused: a sequence, so a write rolled back counts too and
    // takes no lock; what it counts is confirmed by the rows themselves.
    QSqlQuery install(db);
    const bool counting =
        install.exec(QStringLiteral("create sequence if not exists lume_probe_writes"))
        && install.exec(QStringLiteral("create or replace function lume_probe_count() returns trigger language plpgsql as "
                                       "$$ begin perform nextval('lume_probe_writes'); return null; end $$"))
        && install.exec(QStringLiteral(
            "do $$ declare t text; begin for t in select table_name from information_schema.tables "
            "where table_schema='public' and table_type='BASE TABLE' loop execute format('create or replace trigger "
            "lume_probe_writes after insert or update or delete or truncate on %I for each statement execute function "
            "lume_probe_count()', t); end loop; end $$"));
    if (!counting) qFatal("the probe's write counter could not be installed: %s", qPrintable(install.lastError().text()));
    while (q.next()) {
        ColumnShape s;
        s.type = q.value(2).toString();
        s.maxChars = q.value(3).toInt();
        if (s.type == u"numeric") {
            s.precision = q.value(4).toInt();
            s.scale = q.value(5).toInt();
        }
        m_columns.insert((q.value(0).toString() + u'.' + q.value(1).toString()).toLower(), s);
    }
}

BadInputProbe::~BadInputProbe()
{
    qDeleteAll(m_editors);
    watchStatementFailures(m_previousWatcher);
    qInstallMessageHandler(g_previous);
}

qint64 BadInputProbe::writesSoFar() const
{
    // The statements that wrote to this database so far, as the probe's
    // counter has them (the server's transaction numbers move with every
    // other database of the cluster, the other tests' too).
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("select case when is_called then last_value else 0 end from lume_probe_writes"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

bool BadInputProbe::changedSince(const TableRows& before) const
{
    const TableRows now = TableRows::read(m_db);
    return !TableRows::added(before, now).isEmpty() || !TableRows::added(now, before).isEmpty();
}

QString BadInputProbe::pressSave(QAbstractButton* save)
{
    // What a message box the press brought up said (a window of the
    // program's own that comes up is closed unwalked).
    QString shown;
    WindowWalker catcher([&shown](const WalkStop& stop) {
        if (auto* box = qobject_cast<QMessageBox*>(stop.widget))
            shown = box->text();
        else if (stop.kind != WalkStop::Popup)
            shown = QStringLiteral("a window %1 came up").arg(stop.widget->objectName());
    });
    catcher.clickControls = false;
    const QPointer<QAbstractButton> button(save);
    // one level down: the windows freed later are left to the walk around it
    catcher.walkOpening(QStringLiteral("save"), [button] {
        if (button) button->click();
    }, 1);
    return shown;
}

namespace {

// A list left on nothing takes its first entry that says something.
void chooseEmptyLists(QWidget* dialog)
{
    for (QComboBox* c : dialog->findChildren<QComboBox*>()) {
        if (!c->isEnabledTo(dialog) || !shownThroughTabs(c, dialog) || !c->currentText().trimmed().isEmpty()) continue;
        for (int i = 0; i < c->count(); ++i)
            if (!c->itemText(i).trimmed().isEmpty()) {
                c->setCurrentIndex(i);
                break;
            }
    }
}

// Ticks every box of `model` under `parent` a user may tick; true when one
// was not ticked before.
bool tickItems(QAbstractItemModel* model, const QModelIndex& parent, int& budget)
{
    bool changed = false;
    for (int r = 0; r < model->rowCount(parent) && budget > 0; ++r)
        for (int c = 0; c < model->columnCount(parent) && budget > 0; ++c) {
            const QModelIndex i = model->index(r, c, parent);
            --budget;
            if ((model->flags(i) & Qt::ItemIsUserCheckable) && (model->flags(i) & Qt::ItemIsEnabled)
                && model->data(i, Qt::CheckStateRole).toInt() != Qt::Checked) {
                model->setData(i, Qt::Checked, Qt::CheckStateRole);
                changed = true;
            }
            if (c == 0 && model->hasChildren(i)) changed = tickItems(model, i, budget) || changed;
        }
    return changed;
}

} // namespace

bool BadInputProbe::tickChoices(QWidget* dialog)
{
    // The choices a save may want made: every check box ticked, a radio
    // button chosen where its group has none, every tickable line of a list
    // ticked. True when anything changed.
    bool changed = false;
    QSet<QObject*> groupsChosen;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->isCheckable() || !b->isEnabled() || !shownThroughTabs(b, dialog) || b->window() != dialog->window()) continue;
        const QPointer<QAbstractButton> alive(b);
        if (qobject_cast<QCheckBox*>(b) && !b->isChecked()) {
            WindowWalker::bringForward(b, dialog);
            b->click();
            changed = true;
        } else if (qobject_cast<QRadioButton*>(b)) {
            QObject* group = b->group() ? static_cast<QObject*>(b->group()) : b->parentWidget();
            if (groupsChosen.contains(group)) continue;
            groupsChosen.insert(group);
            bool any = false;
            for (QRadioButton* r : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                any = any || r->isChecked();
            if (b->group()) any = b->group()->checkedButton() != nullptr;
            if (!any) {
                WindowWalker::bringForward(b, dialog);
                b->click();
                changed = true;
            }
        }
        if (!alive) return changed;
    }
    for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>()) {
        if (!v->model() || !v->isEnabled() || v->window() != dialog->window()) continue;
        int budget = 5000;
        changed = tickItems(v->model(), v->rootIndex(), budget) || changed;
    }
    return changed;
}

void BadInputProbe::fillWindowsOpenedBy(QAbstractButton* button)
{
    // In each window it opens good values saved: its lists and choices made,
    // its empty boxes filled, its first line chosen.
    WindowWalker filler([this](const WalkStop& stop) {
        QWidget* w = stop.widget;
        if (stop.kind == WalkStop::Popup || !w || !WindowWalker::isOwnWindow(w)) return;
        const QPointer<QWidget> held(w);
        chooseEmptyLists(w);
        tickChoices(w);
        if (!held) return;
        const QString password = QString::number(900000 + ++m_counter);
        for (QWidget* box : fieldBoxes(w)) fillEmpty(box, password);
        WindowWalker::selectFirstRowsOfWindow(w);
        if (QAbstractButton* ok = saveButtonOf(w)) ok->click();
    });
    filler.clickControls = false;
    const QPointer<QAbstractButton> b(button);
    filler.walkOpening(QStringLiteral("add"), [b] {
        if (b) b->click();
    }, 1);
}

QList<QPointer<QAbstractButton>> BadInputProbe::buttonsOf(QWidget* dialog, const QRegularExpression& caption)
{
    QAbstractButton* save = saveButtonOf(dialog);
    QList<QPointer<QAbstractButton>> out;
    for (QObject* c : WindowWalker::controlsOf(dialog))
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && b != save && caption.match(plainButtonText(b)).hasMatch())
            out << b;
    return out;
}

// Still there, enabled and reachable: an earlier press may have changed it.
bool BadInputProbe::pressable(const QPointer<QAbstractButton>& b, QWidget* dialog)
{
    return b && WindowWalker::isEnabled(b) && WindowWalker::reachable(b, dialog);
}

bool BadInputProbe::addLines(QWidget* dialog)
{
    // A line added the way a user adds one: each button of the editor that
    // adds, and in each window it opens good values saved.
    static const QRegularExpression adding(QStringLiteral("^(添加|增加|新增|加入|选入|>)|添加|>$"));
    bool pressed = false;
    const QPointer<QWidget> alive(dialog);
    for (const QPointer<QAbstractButton>& b : buttonsOf(dialog, adding)) {
        if (!alive || !pressable(b, dialog)) continue;
        WindowWalker::bringForward(b, dialog);
        fillWindowsOpenedBy(b);
        pressed = true;
    }
    return pressed;
}

bool BadInputProbe::pickValues(QWidget* dialog)
{
    // A value a user picks rather than types (a category, an item): each
    // "..." button of the editor pressed; in a window it opens, its first
    // line chosen and confirmed; where it drops a list down inside the
    // editor instead, the list's lines taken one after the other (Enter)
    // until the list closes on one.
    static const QRegularExpression picking(QStringLiteral("^(\\.\\.\\.|…|选择)$"));
    bool pressed = false;
    const QPointer<QWidget> alive(dialog);
    for (const QPointer<QAbstractButton>& b : buttonsOf(dialog, picking)) {
        if (!alive || !pressable(b, dialog)) continue;
        QList<QPointer<QAbstractItemView>> folded;
        for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>())
            if (!v->isVisible()) folded << v;
        WindowWalker::bringForward(b, dialog);
        fillWindowsOpenedBy(b);
        pressed = true;
        for (const QPointer<QAbstractItemView>& v : folded) {
            if (!alive || !v || !v->isVisible() || !v->model()) continue;
            QList<QModelIndex> lines{v->rootIndex()};
            for (int at = 0; at < lines.size() && at < 500 && v && v->isVisible(); ++at) {
                const QModelIndex parent = lines.at(at);
                for (int r = 0; r < v->model()->rowCount(parent); ++r) lines << v->model()->index(r, 0, parent);
                if (!parent.isValid()) continue;
                v->setCurrentIndex(parent);
                QTest::keyClick(v, Qt::Key_Return);
            }
        }
    }
    return pressed;
}

void BadInputProbe::fillBaseline(QWidget* dialog, Editor& e)
{
    chooseEmptyLists(dialog);
    e.baseline.clear();
    // A password and its confirmation get the same text.
    const QString password = QString::number(900000 + ++m_counter);
    for (QWidget* box : fieldBoxes(dialog)) {
        fillEmpty(box, password);
        e.baseline.insert(stableName(box, dialog), fieldText(box));
        e.kinds.insert(stableName(box, dialog), fieldKind(box));
    }
}

void BadInputProbe::fillEmpty(QWidget* field, const QString& password)
{
    // A spin or date box always holds a value: the window's own is kept.
    const FieldKind kind = fieldKind(field);
    if (kind == FieldKind::Number || kind == FieldKind::Date) return;
    if (kind == FieldKind::Lines) {
        if (fieldText(field).trimmed().isEmpty()) setFieldText(field, QString::number(9000 + ++m_counter));
        return;
    }
    QLineEdit* box = lineOf(field);
    if (!box) return;
    // A box with a shape to fill ("90:00:00") takes ones where they fit.
    if (!box->inputMask().isEmpty()) {
        if (!box->hasAcceptableInput()) box->setText(QString(box->inputMask().size(), u'1'));
        return;
    }
    if (!box->text().trimmed().isEmpty()) return;
    box->setText(box->echoMode() != QLineEdit::Normal ? password
                 : box->validator()                   ? QStringLiteral("1")
                                                      : QString::number(9000 + ++m_counter));
}

bool BadInputProbe::takesTyping(QWidget* box)
{
    // A key typed into it as a user types it; a window it opens instead (a
    // picker) is closed. Its text is put back either way. A spin or date
    // box takes its digits.
    const FieldKind kind = fieldKind(box);
    if (kind == FieldKind::Number || kind == FieldKind::Date) return true;
    const QPointer<QWidget> held(box);
    const QString was = fieldText(box);
    setFieldText(box, QString());
    const QString cleared = fieldText(box);   // a shape's separators stay ("::")
    WindowWalker catcher;
    catcher.clickControls = false;
    const QPointer<QWidget> keys(lineOf(box) ? static_cast<QWidget*>(lineOf(box)) : box);
    catcher.walkOpening(QStringLiteral("typing"), [keys] {
        if (keys) QTest::keyClick(keys, Qt::Key_7);
    }, 1);
    if (!held) return false;
    const QString now = fieldText(held);
    const bool typed = now != cleared && now.contains(u'7');
    setFieldText(held, was);
    return typed;
}

void BadInputProbe::mapColumns(Editor& e, const TableRows& before)
{
    const auto added = TableRows::added(before, TableRows::read(m_db));
    for (auto b = e.baseline.begin(); b != e.baseline.end(); ++b) {
        const QString v = b.value().trimmed();
        if (v.isEmpty()) continue;
        if (e.kinds.value(b.key()) == FieldKind::Date) {
            // A date is taken only where one column holds it.
            QStringList holding;
            for (const auto& [table, values] : added)
                for (auto c = values.begin(); c != values.end(); ++c)
                    if (c.value().left(10) == v.left(10)) holding << (table + u'.' + c.key()).toLower();
            if (holding.size() == 1) {
                ColumnShape date = m_columns.value(holding.first());
                date.column = holding.first();
                savedShapes().insert(e.window + u'/' + b.key(), date);
            }
            continue;
        }
        bool textFound = false;
        ColumnShape narrowest, number;
        QSet<QString> numbers;   // the numeric columns holding it
        for (const auto& [table, values] : added)
            for (auto c = values.begin(); c != values.end(); ++c) {
                const QString column = (table + u'.' + c.key()).toLower();
                const ColumnShape s = m_columns.value(column);
                if (s.numeric()) {
                    const auto a = numberIn(c.value()), t = numberIn(v);
                    if (a && t && *a == *t && !v.contains(QChar(0xFF10))) {
                        number = s;
                        number.column = column;
                        numbers << column;
                    }
                } else if (c.value().trimmed() == v) {
                    if (!textFound || (s.maxChars > 0 && (narrowest.maxChars == 0 || s.maxChars < narrowest.maxChars))) {
                        narrowest = s;
                        narrowest.column = column;
                    }
                    textFound = true;
                }
            }
        // A generated text is unique: where it is found, that is the column.
        // A number is taken only where one numeric column holds it.
        const bool generated = !decimalText(v) && v.toLongLong() > 9000;
        if (textFound && generated)
            savedShapes().insert(e.window + u'/' + b.key(), narrowest);
        else if (numbers.size() == 1 && !textFound)
            savedShapes().insert(e.window + u'/' + b.key(), number);
    }
}

void BadInputProbe::planValues(QWidget* box, Editor& e, const QString& id)
{
    // What a spin or date box lets a user type is the window's to keep:
    // the most places it takes, its largest and its smallest value. Each is
    // stored as the box holds it, or refused naming the box; a value the
    // box already holds is nothing new.
    QStringList values;
    if (auto* d = qobject_cast<QDateTimeEdit*>(box)) {
        values << dateFieldText(d->maximumDateTime()) << dateFieldText(d->minimumDateTime());
    } else if (auto* n = qobject_cast<QDoubleSpinBox*>(box)) {
        const QString fraction = QStringLiteral("0.") + QString(n->decimals(), u'7');
        if (n->decimals() > 0 && n->minimum() <= fraction.toDouble() && fraction.toDouble() <= n->maximum()) values << fraction;
        values << QString::number(n->maximum(), 'f', n->decimals());
        if (n->minimum() < 0) values << QString::number(n->minimum(), 'f', n->decimals());
    } else if (auto* n = qobject_cast<QSpinBox*>(box)) {
        values << QString::number(n->maximum());
        if (n->minimum() < 0) values << QString::number(n->minimum());
    }
    for (const QString& v : values)
        if (v != e.baseline.value(id)) e.cases << Case{id, v, qobject_cast<QDateTimeEdit*>(box) == nullptr, false, true};
}

void BadInputProbe::planCases(QWidget* dialog, Editor& e)
{
    e.cases.clear();
    e.next = 0;
    bool closedPickers = false;
    for (QWidget* box : fieldBoxes(dialog)) {
        const QString id = stableName(box, dialog);
        e.captions.insert(id, boxCaption(box));
        const FieldKind kind = fieldKind(box);
        e.kinds.insert(id, kind);
        // A box a key opens a picker from takes no typing: what it holds is
        // picked, and the picker's list is what the harness tries there.
        if (!takesTyping(box)) {
            notes << ProbeFinding{e.window, id, e.captions.value(id), QString(), QStringLiteral("picked, not typed")};
            closedPickers = true;
            continue;
        }
        const auto kept = savedShapes().constFind(e.window + u'/' + id);
        const bool mapped = kept != savedShapes().constEnd();
        const ColumnShape shape = mapped ? *kept : ColumnShape{};
        if (kind == FieldKind::Number || kind == FieldKind::Date) {
            planValues(box, e, id);
            continue;
        }
        for (const QString& bad : {QStringLiteral("甲\x01乙"), QStringLiteral("甲\t乙"), QStringLiteral("甲\n乙"),
                                   QStringLiteral("甲\U0001F600乙"), QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")}) {
            // a multi-line box holds tabs and line breaks: stored as typed, or refused naming it
            const bool itsOwn = kind == FieldKind::Lines && (bad.contains(u'\t') || bad.contains(u'\n'));
            e.cases << Case{id, bad, false, false, itsOwn};
        }
        // One character over the column: where the save showed the column, its
        // length; else the longest code or name column there is.
        int length = 255;
        if (mapped && !shape.numeric()) length = shape.maxChars;
        if (length > 0) e.cases << Case{id, QString(length + 1, u'W'), false};

        QLineEdit* line = lineOf(box);
        const bool numberBox =
            (line && line->validator()) || (mapped && shape.numeric()) || decimalText(e.baseline.value(id));
        if (!numberBox || kind == FieldKind::Lines) continue;
        // More places than its column keeps, as a fraction below one so a
        // field kept between 0 and 1 (a ratio) is refused for its places and
        // not for its range; where the column is not known, more than any
        // column keeps (four).
        int places = 4;
        int digits = kAmountIntegerDigits;
        if (mapped && shape.numeric()) {
            places = shape.scale;
            digits = shape.type == u"numeric" ? shape.precision - shape.scale
                     : shape.type == u"smallint" ? 4
                     : shape.type == u"bigint"   ? 18
                                                 : 9;
        }
        digits = std::min(digits, kAmountIntegerDigits);
        // (A whole number's column: "7.7", which rounds to neither the good
        // value nor nought.)
        e.cases << Case{id, places > 0 ? QStringLiteral("0.") + QString(places + 1, u'7') : QStringLiteral("7.7"), true};
        if (!takesMinus(box)) e.cases << Case{id, QStringLiteral("-7"), true};
        e.cases << Case{id, QString(digits + 1, u'7'), true};
        e.cases << Case{id, QStringLiteral("1e5"), true};
        e.cases << Case{id, QStringLiteral("\uFF17\uFF17"), true};
    }
    // A window that hands back what to search (an advanced query): a NUL
    // in each box once more with every choice made, so the boxes a check
    // box switches on (a range) reach the search too.
    if (e.criteria)
        for (QWidget* box : fieldBoxes(dialog))
            if (fieldKind(box) != FieldKind::Number && fieldKind(box) != FieldKind::Date && takesTyping(box))
                e.cases << Case{stableName(box, dialog), QStringLiteral("甲") + QChar(0) + QStringLiteral("乙"), false, true};
    // what a picker closed unanswered took away, picked again
    if (closedPickers) pickValues(dialog);
}

void BadInputProbe::runOpening(QWidget* dialog, Editor& e)
{
    e.window = dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className()) : dialog->objectName();
    if (!editorsTried.contains(e.window)) editorsTried << e.window;
    const int answer = m_messages.defaultAnswer;
    m_messages.defaultAnswer = MsgYes;
    // a window may be freed as soon as a save closes it
    const QPointer<QWidget> alive(dialog);
    // what the first save needed, done again in each opening
    if (e.remedy >= 1) pickValues(dialog);
    if (e.remedy >= 2 && alive) tickChoices(dialog);
    if (e.remedy >= 3 && alive) addLines(dialog);
    if (!alive) {
        m_messages.defaultAnswer = answer;
        return;
    }
    fillBaseline(dialog, e);
    if (!e.baselined) {
        e.baselined = true;
        const TableRows before = TableRows::read(m_db);
        // Refused good values are tried again with its values picked (an
        // item, a category), then with the editor's choices made too (its
        // boxes ticked, a radio button chosen), then with a line added
        // through its own add buttons.
        for (int attempt = 0; attempt < 4 && alive; ++attempt) {
            if (attempt == 1 && !pickValues(dialog)) continue;
            if (attempt == 2 && !tickChoices(dialog)) continue;
            if (attempt == 3 && !addLines(dialog)) continue;
            e.remedy = attempt;
            if (!alive || !saveButtonOf(dialog)) break;
            if (attempt > 0) fillBaseline(dialog, e);
            const qint64 first = writesSoFar();
            m_messages.clear();
            const QString modal = pressSave(saveButtonOf(dialog));
            const bool wrote = writesSoFar() != first && changedSince(before);
            if (!alive || !alive->isVisible() || wrote) {
                e.criteria = !wrote;
                e.baselineRefusal.clear();
                mapColumns(e, before);
                break;
            }
            e.baselineRefusal = m_messages.last().isEmpty() ? modal : m_messages.last();
            // A 确定 that does nothing with good values chooses a line (a
            // list to pick from): its boxes search.
            if (e.baselineRefusal.isEmpty()) {
                e.chooser = true;
                break;
            }
        }
        if (!e.baselineRefusal.isEmpty())
            notes << ProbeFinding{e.window, QString(), QString(), QString(),
                                  QStringLiteral("good values refused: ") + e.baselineRefusal};
        // the cases are planned on an opening that is still there
        if (e.chooser || !alive || !alive->isVisible()) {
            m_messages.defaultAnswer = answer;
            return;
        }
    }
    if (e.next < 0) planCases(dialog, e);
    while (e.next < e.cases.size()) {
        if (!tryCase(dialog, e, e.cases.at(e.next++)) || !alive) break;
    }
    m_messages.defaultAnswer = answer;
}

bool BadInputProbe::tryCase(QWidget* dialog, Editor& e, const Case& c)
{
    QWidget* box = nullptr;
    const QList<QWidget*> boxes = fieldBoxes(dialog);
    for (QWidget* b : boxes) {
        const QString id = stableName(b, dialog);
        if (e.baseline.contains(id)) setFieldText(b, e.baseline.value(id));
        if (id == c.box) box = b;
    }
    if (!box) {
        notes << ProbeFinding{e.window, c.box, QString(), c.typed, QStringLiteral("the box is not there in this opening")};
        return true;
    }
    if (c.everyChoice) {
        const QPointer<QWidget> held(box);
        tickChoices(dialog);
        if (!held) return false;
    }
    WindowWalker::bringForward(box, dialog);
    const bool taken = typeInto(box, c.typed);
    // a password is typed twice, the same both times
    const bool password = lineOf(box) && lineOf(box)->echoMode() != QLineEdit::Normal;
    if (password)
        for (QWidget* b : boxes)
            if (QLineEdit* l = lineOf(b); l && l->echoMode() != QLineEdit::Normal) l->setText(c.typed);
    ++casesTried;
    // The box itself does not take it (its length, its range, its places):
    // nothing to refuse.
    if (!taken) return true;
    // What the field holds of it (a spin box's value as it shows it); a value
    // it held already is nothing new.
    const FieldKind kind = e.kinds.value(c.box, FieldKind::Line);
    const QString held = fieldText(box);
    if (c.mayHold && sameValue(kind, held, e.baseline.value(c.box))) return true;
    QAbstractButton* save = saveButtonOf(dialog);
    if (!save) return true;
    const QPointer<QWidget> alive(dialog);

    // The rows as they stand, read again only when something was written
    // since they were last read.
    const qint64 first = writesSoFar();
    if (first != m_rowsAt) {
        m_rows = TableRows::read(m_db);
        m_rowsAt = first;
    }
    const TableRows& before = m_rows;
    m_messages.clear();
    QString modal;
    QStringList failedStatements;
    {
        WarningsKept warnings(m_db);
        modal = pressSave(save);
        failedStatements = warnings.failures();
    }
    // Written: rows differ from before (a statement that wrote and was rolled
    // back, or wrote nothing, leaves them as they were).
    bool written = writesSoFar() != first;
    QList<QPair<QString, QMap<QString, QString>>> added;
    if (written) {
        TableRows after = TableRows::read(m_db);
        added = TableRows::added(before, after);
        written = !added.isEmpty() || !TableRows::added(after, before).isEmpty();
        m_rows = std::move(after);
        m_rowsAt = writesSoFar();
    }
    const bool closed = !alive || !alive->isVisible();
    QStringList told = m_messages.texts();
    if (!modal.isEmpty()) told << modal;
    const QString caption = e.captions.value(c.box);
    const QString shownBox = c.everyChoice ? c.box + QStringLiteral(" {every choice}") : c.box;
    const auto fail = [&](const QString& problem) { failures << ProbeFinding{e.window, shownBox, caption, c.typed, problem}; };

    if (written) {
        // The box's own column, where the first save showed it.
        const QString own = savedShapes().value(e.window + u'/' + c.box).column;
        for (const auto& [table, values] : added)
            for (auto v = values.begin(); v != values.end(); ++v) {
                const bool ownColumn = !own.isEmpty() && (table + u'.' + v.key()).toLower() == own;
                const QString stored = QStringLiteral("stored as %1.%2 = \"%3\"").arg(table, v.key(), v.value().left(40));
                if (c.mayHold) {
                    if (!storedAsHeld(kind, held, v.value(), ownColumn))
                        fail(stored + QStringLiteral(", the box holding \"%1\"").arg(held.left(40)));
                } else if (madeOfRefused(c.typed, c.number, e.baseline.value(c.box), v.value(), ownColumn)) {
                    fail(stored);
                }
            }
    }
    for (const QString& t : told)
        if (failureText(t)) fail(QStringLiteral("a failure was shown: ") + t);
    for (const QString& w : failedStatements) fail(QStringLiteral("a statement failed: ") + w.left(200));
    if (!written && failedStatements.isEmpty()) {
        if (told.isEmpty()) {
            // a list under one box picks a line: with nothing found its
            // 确定 has nothing to pick
            const bool pickList = !dialog->findChildren<QAbstractItemView*>().isEmpty() && boxes.size() == 1;
            if (!closed && !pickList) fail(QStringLiteral("refused without a message"));
        } else if (!caption.isEmpty() && !namesBox(told.join(u'\n'), caption)
                   && !(password && told.join(u'\n').contains(QStringLiteral("密码")))) {
            // The same refusal of the good values alone is the window's own
            // (a room to choose, an item to add): the box was not reached.
            for (QWidget* b : fieldBoxes(dialog)) {
                const QString id = stableName(b, dialog);
                if (e.baseline.contains(id)) setFieldText(b, e.baseline.value(id));
            }
            m_messages.clear();
            const QString control = pressSave(save);
            QStringList again = m_messages.texts();
            if (!control.isEmpty()) again << control;
            if (!again.isEmpty() && again == told)
                notes << ProbeFinding{e.window, c.box, caption, c.typed, QStringLiteral("not reached: ") + told.join(u' ')};
            else
                fail(QStringLiteral("the message does not name the box: ") + told.join(QStringLiteral(" / ")));
            return alive && alive->isVisible();
        }
    }
    return !closed;
}

void BadInputProbe::operator()(const WalkStop& stop)
{
    QWidget* w = stop.widget;
    if (!w || stop.kind == WalkStop::Popup || !WindowWalker::isOwnWindow(w->window())) return;
    const auto isEditor = [](QWidget* x) { return saveButtonOf(x) && !fieldBoxes(x).isEmpty(); };
    // a tab page of an editor dialog is the editor's own
    if (stop.kind == WalkStop::Page && w->window() != w && qobject_cast<QDialog*>(w->window()) && isEditor(w->window()))
        return;
    // the same window opened the same way (from another page, say) is tried once
    const QString name = (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                         + u'|' + stop.path.section(QStringLiteral(" > "), -1);
    if (isEditor(w)) {
        Editor*& e = m_editors[name];
        if (!e) {
            e = new Editor;
            e->where = stop.path;
        }
        if (!e->chooser && (e->next < 0 || e->next < e->cases.size())) runOpening(w, *e);
        if (!e->chooser) return;
    }
    if (m_searched.contains(name)) return;
    m_searched.insert(name);
    probeSearchBoxes(w, stop.path);
}

QString BadInputProbe::report(bool withNotes) const
{
    QStringList lines;
    for (const ProbeFinding& f : failures) lines << f.text();
    if (withNotes)
        for (const ProbeFinding& n : notes) lines << QStringLiteral("note: ") + n.text();
    return lines.join(u'\n');
}

void BadInputProbe::probeSearchBoxes(QWidget* window, const QString& where)
{
    const QRegularExpression searching(searchButtons);
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    const int answer = m_messages.defaultAnswer;
    m_messages.defaultAnswer = MsgNo;
    const QPointer<QWidget> held(window);
    // a press whose windows are closed as they come up
    WindowWalker catcher;
    catcher.clickControls = false;
    const auto probeBoxes = [&](const QString& choice) {
        for (QWidget* box : typingBoxes(window)) {
            if (!held) return;
            // a spin or date box takes no NUL
            if (!box->isVisibleTo(window) || fieldKind(box) == FieldKind::Number || fieldKind(box) == FieldKind::Date)
                continue;
            const QPointer<QWidget> typed(box);
            // Enter starts a search from a one-line box; in a multi-line box it breaks the line
            const QPointer<QLineEdit> line(lineOf(box));
            const QString was = fieldText(box);
            const QString name = stableName(box, window) + choice;
            const QString caption = boxCaption(box);
            // the search as a user starts it: Enter, then each search button
            const auto search = [&](const QString& text) {
                if (!typed) return;
                setFieldText(typed, text);
                if (line)
                    catcher.walkOpening(where, [line] {
                        if (line) QTest::keyClick(line, Qt::Key_Return);
                    }, 1);
                if (!held) return;
                for (QObject* c : WindowWalker::controlsOf(window)) {
                    auto* b = qobject_cast<QAbstractButton*>(c);
                    if (!b || !typed || !b->isVisibleTo(window) || !WindowWalker::isEnabled(b)
                        || !searching.match(plainButtonText(b)).hasMatch())
                        continue;
                    if (fieldText(typed) != text) setFieldText(typed, text);
                    const QPointer<QAbstractButton> pressed(b);
                    catcher.walkOpening(where, [pressed] {
                        if (pressed) pressed->click();
                    }, 1);
                    if (!held) return;
                }
            };
            m_messages.clear();
            QStringList failedStatements;
            {
                WarningsKept warnings(m_db);
                search(nul);
                failedStatements = warnings.failures();
            }
            ++casesTried;
            for (const QString& t : m_messages.texts())
                if (failureText(t))
                    failures << ProbeFinding{where, name, caption, nul, QStringLiteral("a failure was shown: ") + t};
            for (const QString& w : failedStatements)
                failures << ProbeFinding{where, name, caption, nul, QStringLiteral("a statement failed: ") + w.left(200)};
            // the window shown again as it was, for the walk that goes on
            m_messages.clear();
            search(was);
            m_messages.clear();
        }
    };
    probeBoxes(QString());

    // A box may search another way, or only, once a check box is ticked or
    // a radio button chosen (an exact search, a range to fill in): each such
    // choice of the window in turn, its boxes searched again, then put back.
    QList<QPointer<QAbstractButton>> choices;
    if (held)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && b->window() == window->window()
                && shownThroughTabs(b, window))
                choices << b;
    const auto pressInCatcher = [&catcher, &where](QAbstractButton* b) {
        const QPointer<QAbstractButton> pressed(b);
        catcher.walkOpening(where, [pressed] {
            if (pressed) pressed->click();
        }, 1);
    };
    for (const QPointer<QAbstractButton>& b : choices) {
        if (!held) break;
        if (!b || !b->isEnabled() || !b->isVisibleTo(window)) continue;
        const bool radio = qobject_cast<QRadioButton*>(b.data()) != nullptr;
        if (radio && b->isChecked()) continue;   // the choice already tried
        QPointer<QAbstractButton> chosenBefore;
        if (radio && b->group()) {
            chosenBefore = b->group()->checkedButton();
        } else if (radio && b->parentWidget()) {
            for (QRadioButton* r : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (r->isChecked()) chosenBefore = r;
        }
        pressInCatcher(b);
        probeBoxes(QStringLiteral(" {%1 %2}").arg(b->text().remove(u'&'), b->isChecked() ? u"on" : u"off"));
        if (!held || !b) continue;
        if (!radio) pressInCatcher(b);
        else if (chosenBefore) pressInCatcher(chosenBefore);
    }
    m_messages.defaultAnswer = answer;
}

QString probeWalk(const QSqlDatabase& db, FakeMessages& messages, const std::function<void(WindowWalker&)>& walk)
{
    BadInputProbe probe(db, messages);
    WindowWalker walker(std::ref(probe));
    walker.visitEveryOpening = true;
    messages.defaultAnswer = MsgNo;
    walk(walker);
    qInfo("%d cases in %s", probe.casesTried, qPrintable(probe.editorsTried.join(u' ')));
    qInfo("%s", qPrintable(probe.report(true)));
    return probe.report();
}

} // namespace lume::test
