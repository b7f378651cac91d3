// The shape every list and statistic window shares: a range of days and
// times with date presets on its find button, filters in a side panel, grids
// on read-only row models with row numbers and a footer, export of a grid to
// a spreadsheet, printing through the report engine, and Esc to close.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "foundation/base/dateperiods.h"
#include "foundation/ui/rowsmodel.h"

class QAbstractItemModel;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace lume::report {
class ReportData;
class ReportTemplate;
} // namespace lume::report

namespace lume {

// The caption of a preset on a menu ("今天" …).
QString presetCaption(DatePreset preset);

// The eight presets, in the order of the find button's menu.
QList<DatePreset> allPresets();

// The stylesheet drawing a grid's selected row bold white on #23A5BB;
// `viewClass` is the grid's class name ("QTableView", "QTableWidget").
QString selectedRowStyle(const QString& viewClass);

// Gives `button` a drop-down menu mypopmenu + `suffix` of `presets` (chx1 …,
// separators after 前天 and 最近一月); choosing one calls `apply` with it.
QMenu* addPresetMenu(QToolButton* button, const QList<DatePreset>& presets, std::function<void(DatePreset)> apply,
                     const QString& suffix = {});

// Asks where to export (`chooser` given `offered`, else a save dialog) and
// writes the model's `columns` (every one when empty) as .xlsx; a failure is
// shown. The file written, empty when none was.
QString exportModelAs(QWidget* parent, const QAbstractItemModel& model, const std::function<QString(const QString&)>& chooser,
                      const QString& offered, const QList<int>& columns = {}, const QSet<int>& numberColumns = {});

// One set of range editors (DateBegin, TimeBegin, DateEnd, TimeEnd, each name
// followed by the set's suffix) and its find button (BtnFind + suffix) whose
// menu mypopmenu + suffix holds the presets (chx1 … chx8).
struct PeriodBox {
    QDateEdit* dateBegin = nullptr;
    QTimeEdit* timeBegin = nullptr;   // absent in a box of dates only
    QDateEdit* dateEnd = nullptr;     // absent in a box of one date
    QTimeEdit* timeEnd = nullptr;
    QToolButton* find = nullptr;
    QMenu* menu = nullptr;
    std::function<void()> run;        // what find and the presets run

    DayRange range() const;
    void setRange(const DayRange& range) const;
    // Sets the dates by the preset counted from today (the times stay) and runs find.
    void apply(DatePreset preset) const;
};

struct PeriodCaptions {
    QString begin = QStringLiteral("起始时间：");
    QString end = QStringLiteral("结束时间：");
    QString find = QStringLiteral("查询");
};

// Builds a box into `panel`: the editors under their captions, then the find
// button with `presets` (separators after 前天 and 最近一月). `withTimes`
// false leaves out the time editors; `withEnd` false the end date too.
PeriodBox addPeriodBox(QWidget* owner, QVBoxLayout* panel, const QString& suffix, const PeriodCaptions& captions,
                       const QList<DatePreset>& presets, std::function<void()> run, bool withTimes = true,
                       bool withEnd = true);

// A read-only grid over `model`: whole-row selection, the selected row bold
// white on #23A5BB, the rows numbered in the vertical header, every column
// as wide as its texts (`fitColumns`: sharing out the width left over).
QTableView* addListGrid(QWidget* owner, const QString& objectName, RowsModel* model, bool fitColumns = true);

// What a grid's footer line shows: the row count in a format ("共%1条记录")
// and the sums of amount fields, under their captions.
struct FooterSpec {
    QString countFormat;
    QStringList sumFields;
};

class GridFooter {
public:
    GridFooter() = default;
    GridFooter(QLabel* label, const RowsModel* model, FooterSpec spec) : m_label(label), m_model(model), m_spec(std::move(spec)) {}
    void refresh() const;
    QLabel* label() const { return m_label; }
private:
    QLabel* m_label = nullptr;
    const RowsModel* m_model = nullptr;
    FooterSpec m_spec;
};

class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const QString& formName, const QString& caption, QWidget* parent = nullptr);

    // Where an export goes (tests answer with a path; empty cancels);
    // unset: a save dialog.
    using FileChooser = std::function<QString(const QString& offered)>;
    void setExportFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Where a report goes (tests keep it); unset: the print preview.
    using Previewer = std::function<void(const report::ReportTemplate&, const report::ReportData&)>;
    void setReportPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }

    // The main range: the hub hands its editors in here.
    const PeriodBox& period() const { return m_period; }
    virtual void setRange(const DayRange& range) { m_period.setRange(range); }

    // The window's own search over its range and filters.
    virtual void find() = 0;

    // The file written by the last export, empty when none was.
    const QString& lastExport() const { return m_lastExport; }

protected:
    QHBoxLayout* topBar() const { return m_topBar; }
    QVBoxLayout* panel() const { return m_panel; }
    QVBoxLayout* body() const { return m_body; }
    QPushButton* addTopButton(const QString& objectName, const QString& caption);
    // The main range box in the panel, its find running find().
    void addPeriod(const PeriodCaptions& captions = {}, const QList<DatePreset>& presets = allPresets(),
                   bool withTimes = true, bool withEnd = true);
    PeriodBox& mainPeriod() { return m_period; }
    // A filter under its caption in the panel, above the find button.
    template <class W>
    W* addFilter(const QString& caption, const QString& objectName)
    {
        auto* w = new W(this);
        w->setObjectName(objectName);
        placeFilter(caption, w);
        return w;
    }
    void placeFilter(const QString& caption, QWidget* widget);
    // A footer line under a grid.
    GridFooter addFooter(QVBoxLayout* layout, const QString& objectName, const RowsModel* model, FooterSpec spec);

    // Offers `offered` ("收款明细.xls"), writes what `view` shows as .xlsx,
    // shows a failure. The path written, empty when none.
    QString exportView(QTableView* view, const QString& offered);
    void preview(const report::ReportTemplate& tpl, const report::ReportData& data);
    // Fills `model` from `read`; a refused read empties it and shows why.
    bool load(RowsModel* model, const std::function<ResultRows()>& read);
    // The same for a held read, shown page by page.
    bool loadHeld(RowsModel* model, const std::function<HeldRows()>& read);
    bool loadPaged(RowsModel* model, const std::function<PagedRows()>& read);

    // Find runs once when the window first shows, for the members that do so.
    void setFindOnShow(bool on) { m_findOnShow = on; }

    // Runs once, when the window first shows: find() when set so.
    virtual void firstShown();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* m_topBar = nullptr;
    QVBoxLayout* m_panel = nullptr;
    QVBoxLayout* m_body = nullptr;
    PeriodBox m_period;
    FileChooser m_chooser;
    Previewer m_previewer;
    QString m_lastExport;
    bool m_findOnShow = false;
    bool m_shown = false;
};

// A printed list: the title, `lines` under it (texts with [variables]), a
// header of the columns' captions, one row per record and the sums of the
// amount columns, the print time. Landscape when the columns need it.
report::ReportTemplate gridReportTemplate(const QString& title, const QStringList& lines,
                                          const QList<ColumnSpec>& columns);
// The model's rows as the report's data set, each field named as its column.
void setGridData(report::ReportData& data, const RowsModel& model);

} // namespace lume
