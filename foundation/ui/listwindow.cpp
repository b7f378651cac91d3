// The list-window helper.
#include "foundation/ui/listwindow.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/report/gridexport.h"
#include "foundation/report/spreadsheetexport.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/report/reporttemplate.h"
#include "foundation/ui/widgetparts.h"

namespace lume {

// Supplies the common parts of list windows: a period box with preset dates, a grid, a footer of
// totals, spreadsheet export and a printable report. ListWindow lays these out and joins them: the
// find button or a preset calls find(), and the load functions fill a RowsModel, whose reset
// refreshes the footer. The free functions serve windows that are not built on ListWindow as well.
// For printing, gridReportTemplate() and setGridData() must be given the same columns, because the
// template refers to the data by field name.
QString presetCaption(DatePreset p)
{
    switch (p) {
    case DatePreset::Today: return QStringLiteral("今天");
    case DatePreset::Yesterday: return QStringLiteral("昨天");
    case DatePreset::DayBefore: return QStringLiteral("前天");
    case DatePreset::LastSevenDays: return QStringLiteral("最近七天");
    case DatePreset::LastMonth: return QStringLiteral("最近一月");
    case DatePreset::ThisMonth: return QStringLiteral("本月");
    case DatePreset::PreviousMonth: return QStringLiteral("上月");
    case DatePreset::AllTime: return QStringLiteral("所有时间");
    }
    return {};
}

namespace {
// Captions, titles and field names go into report XML, where a bare "<" or "&" would break the
// parse.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }
} // namespace

QList<DatePreset> allPresets()
{
    // This is also the menu order. With the separators set in addPresetMenu() it forms three
    // groups: single days, recent spans, then calendar months and all time.
    return {DatePreset::Today,    DatePreset::Yesterday, DatePreset::DayBefore,     DatePreset::LastSevenDays,
            DatePreset::LastMonth, DatePreset::ThisMonth, DatePreset::PreviousMonth, DatePreset::AllTime};
}

QString selectedRowStyle(const QString& viewClass)
{
    return viewClass + QStringLiteral("::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }");
}

QMenu* addPresetMenu(QToolButton* button, const QList<DatePreset>& presets, std::function<void(DatePreset)> apply,
                     const QString& suffix)
{
    // Keeps the two halves of the button apart: a click on the face emits clicked, and only the
    // arrow opens the presets.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("mypopmenu") + suffix);
    for (DatePreset preset : presets) {
        QAction* a = menu->addAction(presetCaption(preset));
        // The name comes from the preset's enum value, not its place in the menu, so it stays the
        // same when a window offers fewer presets.
        a->setObjectName(QStringLiteral("chx%1").arg(int(preset) + 1));
        // The lambda keeps its own copy of apply, as the parameter is gone by the time an entry is
        // chosen.
        QObject::connect(a, &QAction::triggered, button, [apply, preset] { apply(preset); });
        if (preset == DatePreset::DayBefore || preset == DatePreset::LastMonth) menu->addSeparator();
    }
    button->setMenu(menu);
    return menu;
}

QString exportModelAs(QWidget* parent, const QAbstractItemModel& model, const std::function<QString(const QString&)>& chooser,
                      const QString& offered, const QList<int>& columns, const QSet<int>& numberColumns)
{
    const QString path = chooser ? chooser(offered)
                                 : QFileDialog::getSaveFileName(parent, QString(), offered, QStringLiteral("Excel 文件(*.xlsx)"));
    // An empty return means cancelled or failed. Cancelling is silent, while a failed export has
    // already shown its error.
    if (path.isEmpty()) return {};
    // An empty column list stands for every column of the model, in model order.
    QList<int> all = columns;
    if (all.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c) all << c;
    const report::SpreadsheetResult r = report::exportModel(path, model, all, numberColumns);
    if (!r.ok) {
        showError(r.error);
        return {};
    }
    return r.path;
}

DayRange PeriodBox::range() const
{
    DayRange r;
    r.beginDate = dateBegin->date();
    // A box without an end date covers one day, so the end is the begin date. Time edits that were
    // not made leave the DayRange defaults in place.
    r.endDate = dateEnd ? dateEnd->date() : r.beginDate;
    if (timeBegin) r.beginTime = timeBegin->time();
    if (timeEnd) r.endTime = timeEnd->time();
    return r;
}

void PeriodBox::setRange(const DayRange& range) const
{
    // Sets the edits without running the search, unlike apply(); a caller who wants new rows must
    // start the search itself.
    dateBegin->setDate(range.beginDate);
    if (dateEnd) dateEnd->setDate(range.endDate);
    if (timeBegin) timeBegin->setTime(range.beginTime);
    if (timeEnd) timeEnd->setTime(range.endTime);
}

void PeriodBox::apply(DatePreset preset) const
{
    // Only the dates change; times the user has entered stay. The search runs last so that it
    // reads both new dates.
    const auto [first, last] = presetRange(preset, Clock::today());
    dateBegin->setDate(first);
    if (dateEnd) dateEnd->setDate(last);
    if (run) run();
}

PeriodBox addPeriodBox(QWidget* owner, QVBoxLayout* panel, const QString& suffix, const PeriodCaptions& captions,
                       const QList<DatePreset>& presets, std::function<void()> run, bool withTimes, bool withEnd)
{
    PeriodBox p;
    // Must be set before the connections below, which copy the whole box.
    p.run = std::move(run);
    auto dateEdit = [&](const QString& name) {
        auto* d = new QDateEdit(Clock::today(), owner);
        d->setObjectName(name + suffix);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    auto timeEdit = [&](const QString& name, QTime t) {
        auto* e = new QTimeEdit(t, owner);
        e->setObjectName(name + suffix);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    auto row = [&](const QString& caption, QWidget* a, QWidget* b) {
        panel->addWidget(new QLabel(caption, owner));
        auto* line = new QHBoxLayout;
        line->addWidget(a);
        if (b) line->addWidget(b);
        panel->addLayout(line);
    };
    p.dateBegin = dateEdit(QStringLiteral("DateBegin"));
    // The default times span the whole day, 00:00:00 to 23:59:59, so an untouched box misses
    // nothing down to the second.
    if (withTimes) p.timeBegin = timeEdit(QStringLiteral("TimeBegin"), QTime(0, 0, 0));
    row(captions.begin, p.dateBegin, p.timeBegin);
    if (withEnd) {
        p.dateEnd = dateEdit(QStringLiteral("DateEnd"));
        if (withTimes) p.timeEnd = timeEdit(QStringLiteral("TimeEnd"), QTime(23, 59, 59));
        row(captions.end, p.dateEnd, p.timeEnd);
    }
    p.find = new QToolButton(owner);
    p.find->setObjectName(QStringLiteral("BtnFind") + suffix);
    p.find->setText(captions.find);
    // The lambda copies the box as it is now, so the date and time edits must already exist. The
    // copy shares the widgets but has its own run: changing run in the returned box later does not
    // alter what the presets or the button call.
    if (!presets.isEmpty()) p.menu = addPresetMenu(p.find, presets, [p](DatePreset preset) { p.apply(preset); }, suffix);
    QObject::connect(p.find, &QToolButton::clicked, owner, [p] {
        if (p.run) p.run();
    });
    panel->addWidget(p.find);
    return p;
}

QTableView* addListGrid(QWidget* owner, const QString& objectName, RowsModel* model, bool fitColumns)
{
    auto* view = new QTableView(owner);
    view->setObjectName(objectName);
    // The view does not take ownership of the model, so the caller must keep it alive as long as
    // the grid.
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setVisible(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setMinimumWidth(20);
    view->horizontalHeader()->setMinimumHeight(26);
    keepColumnTextsWhole(view, fitColumns);
    view->setStyleSheet(selectedRowStyle(QStringLiteral("QTableView")));
    return view;
}

void GridFooter::refresh() const
{
    // A footer without a label or model does nothing, so a window may call this before its footer
    // is made.
    if (!m_label || !m_model) return;
    QStringList parts;
    if (!m_spec.countFormat.isEmpty()) parts << m_spec.countFormat.arg(m_model->totalRows());
    for (const QString& f : m_spec.sumFields) {
        const int c = m_model->columnOf(f);
        // A sum field the model has no column for is left out rather than shown as zero.
        if (c < 0) continue;
        const ColumnSpec& spec = m_model->columns()[c];
        const QString total = m_model->total(c).toString();
        // counts and quantities keep their own look ("3", not "3.00")
        parts << spec.caption + u'：' + (spec.format == ColumnFormat::Quantity ? formatValue(total, spec.format) : total);
    }
    m_label->setText(parts.join(QStringLiteral("    ")));
}

ListWindow::ListWindow(const QString& formName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // The top bar runs across the window; below it the body takes all spare width and the side
    // panel stays at its own width on the right.
    auto* root = new QVBoxLayout(this);
    m_topBar = new QHBoxLayout;
    root->addLayout(m_topBar);
    auto* middle = new QHBoxLayout;
    root->addLayout(middle, 1);
    m_body = new QVBoxLayout;
    middle->addLayout(m_body, 1);
    m_panel = new QVBoxLayout;
    middle->addLayout(m_panel);
    resize(1000, 640);
}

QPushButton* ListWindow::addTopButton(const QString& objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // In a QDialog, Enter pressed in an edit would otherwise trigger one of these buttons.
    b->setAutoDefault(false);
    m_topBar->addWidget(b);
    return b;
}

void ListWindow::addPeriod(const PeriodCaptions& captions, const QList<DatePreset>& presets, bool withTimes,
                           bool withEnd)
{
    // Having no suffix, the widgets keep plain names such as "DateBegin" and "BtnFind".
    m_period = addPeriodBox(this, m_panel, QString(), captions, presets, [this] { find(); }, withTimes, withEnd);
}

void ListWindow::placeFilter(const QString& caption, QWidget* widget)
{
    // Filters go just above the find button, in the order they are added. With the button at index
    // 4, the label is put at 4 and the widget at 5, which moves the button to 6. Without a period
    // box they go to the end of the panel.
    int at = m_period.find ? m_panel->indexOf(m_period.find) : -1;
    if (at < 0) at = m_panel->count();
    if (!caption.isEmpty()) m_panel->insertWidget(at++, new QLabel(caption, this));
    m_panel->insertWidget(at, widget);
}

GridFooter ListWindow::addFooter(QVBoxLayout* layout, const QString& objectName, const RowsModel* model,
                                 FooterSpec spec)
{
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    // a footer of many sums wraps rather than widening the window past the screen
    label->setWordWrap(true);
    layout->addWidget(label);
    GridFooter footer(label, model, std::move(spec));
    // The lambda holds a copy of the footer, and the connection ends with the label. Only a model
    // reset triggers it; after any other change the caller must refresh the returned footer.
    connect(model, &QAbstractItemModel::modelReset, label, [footer] { footer.refresh(); });
    footer.refresh();
    return footer;
}

QString ListWindow::exportView(QTableView* view, const QString& offered)
{
    // Cleared first, so that after a cancelled or failed export no earlier path is left to be
    // taken for the new one.
    m_lastExport.clear();
    const QString path = m_chooser ? m_chooser(offered)
                                   : QFileDialog::getSaveFileName(this, QString(), offered,
                                                                  QStringLiteral("Excel 文件(*.xlsx)"));
    if (path.isEmpty()) return {};
    QSet<int> numbers;
    // Another kind of model is exported as it stands, with no column marked as numeric.
    if (auto* m = qobject_cast<RowsModel*>(view->model())) {
        m->fetchAll();   // the file holds every row, not only those scrolled to
        numbers = m->numberColumns();
    }
    const report::SpreadsheetResult r = report::exportTableView(path, *view, numbers);
    if (!r.ok) {
        showError(r.error);
        return {};
    }
    m_lastExport = r.path;
    return r.path;
}

void ListWindow::preview(const report::ReportTemplate& tpl, const report::ReportData& data)
{
    // A previewer that has been set replaces the real preview window altogether.
    if (m_previewer) {
        m_previewer(tpl, data);
        return;
    }
    report::previewReport(tpl, data, this);
}

namespace {

// Runs a fill of `model`; a refused read empties it and shows why.
bool filled(RowsModel* model, const std::function<void()>& fill)
{
    // Only DbError is handled here; other exceptions pass to the caller. The rows are read before
    // the model's setter is entered, so a failed read never leaves it half filled, and clearing it
    // keeps old rows from passing as the new result.
    try {
        fill();
        return true;
    } catch (const DbError& e) {
        model->clear();
        showError(e.message());
        return false;
    }
}

} // namespace

bool ListWindow::load(RowsModel* model, const std::function<ResultRows()>& read)
{
    return filled(model, [&] { model->setRows(read()); });
}

bool ListWindow::loadHeld(RowsModel* model, const std::function<HeldRows()>& read)
{
    return filled(model, [&] { model->setHeldRows(read()); });
}

bool ListWindow::loadPaged(RowsModel* model, const std::function<PagedRows()>& read)
{
    // The guard covers what is read during this call, not pages fetched later as the grid scrolls.
    return filled(model, [&] { model->setPagedRows(read()); });
}

void ListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    // Set before firstShown(), because a search may open a message box, and a show event arriving
    // meanwhile must not start a second search.
    m_shown = true;
    firstShown();
}

void ListWindow::firstShown()
{
    if (m_findOnShow) find();
}

report::ReportTemplate gridReportTemplate(const QString& title, const QStringList& lines,
                                          const QList<ColumnSpec>& columns)
{
    const bool landscape = columns.size() > 7;
    // The printable width of A4 in millimetres less the two 10 mm margins: 297 - 20 = 277 or 210 -
    // 20 = 190. More than seven columns turn the page to landscape.
    const double width = landscape ? 277 : 190;
    // One extra share is for the row number column. Four columns give 190 / 5 = 38 mm each, nine
    // give 277 / 10 = 27.7 mm.
    const double column = width / qMax(1, int(columns.size()) + 1);
    // The content is inserted as given, so callers must escape it first. The last two values go
    // into one arg() call, so a "%1" inside a caption is not taken for a placeholder.
    auto text = [](double x, double y, double w, const QString& content, const QString& extra = {}) {
        return QStringLiteral("<text x=\"%1\" y=\"%2\" width=\"%3\" height=\"6\"%4>%5</text>\n")
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(extra, content);
    };
    QString head, data, sums, titleLines;
    head += text(0, 0, column, QStringLiteral("序号"), QStringLiteral(" bold=\"true\" border=\"0.2\""));
    data += text(0, 0, column, QStringLiteral("[#line]"), QStringLiteral(" border=\"0.2\""));
    sums += text(0, 0, column, QStringLiteral("合计"));
    double x = column;
    for (const ColumnSpec& c : columns) {
        const bool amount = c.format == ColumnFormat::Amount || c.format == ColumnFormat::AmountOrZero;
        const QString number = amount ? QStringLiteral(" align=\"right\" format=\"0.00\"") : QString();
        head += text(x, 0, column, escaped(c.caption), QStringLiteral(" bold=\"true\" align=\"center\" border=\"0.2\""));
        data += text(x, 0, column, QStringLiteral("[%1]").arg(escaped(c.field)), number + QStringLiteral(" border=\"0.2\""));
        // Only amount columns get a sum. x advances for every column, so each sum stands under its
        // own column.
        if (amount) sums += text(x, 0, column, QStringLiteral("[#sum:%1]").arg(escaped(c.field)), number);
        x += column;
    }
    // The lines start below the title, which is 10 high. Two lines stand at 12 and 18 and leave y
    // at 24, giving a title band of 26.
    double y = 12;
    for (const QString& l : lines) {
        titleLines += text(0, y, width, escaped(l));
        y += 6;
    }
    // Each literal has its values filled in before the pieces are joined, so percent signs in the
    // captions or lines are never replaced.
    const QString xml = QStringLiteral("<report name=\"%1\">\n<page size=\"A4\" orientation=\"%2\" left=\"10\" top=\"10\" "
                                       "right=\"10\" bottom=\"10\"/>\n<font family=\"DejaVu Sans, Noto Sans CJK SC\" size=\"8\"/>\n")
                            .arg(escaped(title), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                        + QStringLiteral("<band type=\"title\" height=\"%1\">\n").arg(y + 2)
                        + QStringLiteral("<text x=\"0\" y=\"0\" width=\"%1\" height=\"10\" size=\"14\" bold=\"true\" align=\"center\">%2</text>\n")
                              .arg(width)
                              .arg(escaped(title))
                        + titleLines + QStringLiteral("</band>\n<band type=\"columnHeader\" height=\"6\">\n") + head
                        + QStringLiteral("</band>\n<band type=\"data\" height=\"6\">\n") + data
                        + QStringLiteral("</band>\n<band type=\"summary\" height=\"6\">\n") + sums
                        + QStringLiteral("</band>\n<band type=\"pageFooter\" height=\"8\">\n")
                        + text(0, 1, width, QStringLiteral("打印日期：[#date]"))
                        + QStringLiteral("</band>\n</report>\n");
    return report::ReportTemplate::fromXml(xml);
}

void setGridData(report::ReportData& data, const RowsModel& model)
{
    QStringList fields;
    // These names must equal the "[field]" marks in the template, so both have to come from the
    // same column list.
    for (const ColumnSpec& c : model.columns()) fields << c.field;
    QList<QVariantList> rows;
    // Takes the rows the model holds now. A model read by pages must be fetched to its end
    // beforehand if the print is to show everything.
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const ColumnFormat f = model.columns()[c].format;
            // Amounts are passed from the raw value rather than the shown text, leaving their look
            // to the template's "0.00" format; the other columns print as the grid shows them.
            if (f == ColumnFormat::Amount || f == ColumnFormat::AmountOrZero)
                row << Money::fromVariant(model.raw(r, c)).toString();
            else
                row << model.text(r, c);
        }
        rows << row;
    }
    data.setDataSet(fields, rows);
}

} // namespace lume
