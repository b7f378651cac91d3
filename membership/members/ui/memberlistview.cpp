// The member list's columns, grid and level tree.
#include "membership/members/ui/memberlistview.h"

#include "foundation/report/reportrenderer.h"
#include "foundation/ui/listplace.h"
#include "foundation/ui/listwindow.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QScrollBar>
#include <QTreeWidget>

namespace lume::membership {

// Describes, shows and prints one read of members. A single table of database fields, captions and
// formats supplies the column specs, and the printed reports pick theirs from it by field name.
// The grid and the footer both work on a RowsModel that the caller passes by reference and must
// keep alive while they use it. Printing takes the same kind of model, loads its remaining rows,
// then hands a template and its data to the caller's shower or to the preview.
QList<ColumnSpec> memberColumns()
{
    using F = ColumnFormat;
    auto c = [](const char* field, const char* caption, F f = F::Text) {
        return ColumnSpec{QString::fromLatin1(field), QString::fromUtf8(caption), f};
    };
    return {c("hy_bh", "会员编号"),     c("hy_mc", "会员姓名"),       c("hy_xb", "性别"),
            c("hy_lx", "会员类型"),     c("hy_jb", "会员级别"),     c("hy_zt", "当前状态"),
            c("hy_kye", "卡内余额", F::AmountOrZero), c("hy_jf", "累计积分", F::AmountOrZero),
            c("hy_xfje", "累计消费金额", F::AmountOrZero), c("hy_xfcs", "累计消费次数", F::Quantity),
            c("hy_dh", "电话"),         c("hy_sj", "手机"),           c("hy_name", "操作员"),
            c("hy_sr", "生日", F::Date), c("hy_je", "开卡金额", F::AmountOrZero),
            c("hy_bate", "登记日期", F::Date), c("hy_edate", "失效日期", F::Date),
            c("hy_zjlx", "证件类型"),   c("hy_zjbh", "证件编号"),     c("hy_email", "电子信箱"),
            c("hy_gw", "会籍顾问"),     c("hy_jsr", "经手人"),         c("hy_dz", "联系地址"),
            c("hy_bz", "备注")};
}

QTableView* memberGrid(RowsModel& model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    // The view does not take ownership of the model; only the grid itself belongs to the parent.
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(true);
    return grid;
}

// Each arg call fills the lowest-numbered markers left, so the order matters: the row count takes
// %1, the three sums %2 to %4, the visits %5. Totals come in hundredths, so a visit total of 1200
// fen prints as 12.
QString memberFooterText(const RowsModel& model)
{
    // over every row of the read, taken into the list or not
    const qint64 visits = model.total(QStringLiteral("hy_xfcs")).fen() / 100;
    return QStringLiteral("共%1条记录    卡内余额：%2    累计积分：%3    累计消费金额：%4    累计消费次数：%5")
        .arg(model.totalRows())
        .arg(model.total(QStringLiteral("hy_kye")).toString(), model.total(QStringLiteral("hy_jf")).toString(),
             model.total(QStringLiteral("hy_xfje")).toString())
        .arg(visits);
}

QLabel* memberFooter(RowsModel& model, QWidget* parent)
{
    auto* footer = new QLabel(memberFooterText(model), parent);
    footer->setObjectName(QStringLiteral("labsum"));
    footer->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // The label is the connection's context, so the lambda is dropped when the label is destroyed.
    // Only a reset refreshes the text.
    QObject::connect(&model, &QAbstractItemModel::modelReset, footer,
                     [footer, &model] { footer->setText(memberFooterText(model)); });
    return footer;
}

void fillLevelTree(QTreeWidget* tree, const QList<Level>& levels)
{
    // a level is kept by its code, so one renamed meanwhile stays chosen
    const RowKey levelCode = [](const QModelIndex& index) { return index.data(Qt::UserRole).toString(); };
    // Must run before clear(), while the old items can still be asked for their codes.
    const ListPlace place = notePlace(tree, levelCode);
    tree->clear();
    tree->setHeaderLabel(QStringLiteral("会员级别"));
    auto* root = new QTreeWidgetItem(tree, {kAllMembers});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setForeground(0, QBrush(QColor(25, 58, 137)));
    // The code goes under the role that levelCode reads; the root item gets none, so its key is
    // empty.
    for (const Level& l : levels) (new QTreeWidgetItem(root, {l.name}))->setData(0, Qt::UserRole, l.code);
    tree->expandAll();
    restorePlace(tree, levelCode, place, Qt::CaseSensitive);
    // As wide as its longest name: the layout would squeeze it to a sliver.
    tree->resizeColumnToContents(0);
    // Room for the scroll bar is reserved even while it is hidden: a 120 pixel column, 1 pixel
    // frames and a 17 pixel bar give 139.
    const int width = tree->columnWidth(0) + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
    // The cap keeps a maximum width set on the tree in force.
    tree->setMinimumWidth(qMin(width, tree->maximumWidth()));
}

report::ReportTemplate memberReportTemplate(MemberReport which)
{
    QStringList fields;
    QString title;
    switch (which) {
    case MemberReport::List:
        title = QStringLiteral("会员资料");
        fields = {"hy_bh", "hy_mc", "hy_xb", "hy_lx", "hy_jb", "hy_zt", "hy_kye", "hy_jf", "hy_xfje", "hy_xfcs",
                  "hy_sj", "hy_bate", "hy_edate"};
        break;
    case MemberReport::Balances:
        title = QStringLiteral("储值余额清单");
        fields = {"hy_bh", "hy_mc", "hy_lx", "hy_jb", "hy_kye"};
        break;
    case MemberReport::BalanceDetails:
        title = QStringLiteral("储值余额明细");
        fields = {"hy_bh", "hy_mc", "hy_jb", "hy_zt", "hy_sj", "hy_kye", "hy_jf", "hy_xfje", "hy_xfcs"};
        break;
    }
    QList<ColumnSpec> columns;
    const QList<ColumnSpec> all = memberColumns();
    // The outer loop runs over the report's fields, so columns print in that order, not the
    // table's. A field name missing from memberColumns is skipped silently.
    for (const QString& f : fields)
        for (const ColumnSpec& c : all)
            if (c.field == f) columns << c;
    // The bracketed name has to match the variable set in memberReportData.
    return gridReportTemplate(title, {QStringLiteral("操作员：[cname]")}, columns);
}

report::ReportData memberReportData(const RowsModel& members, const QString& cname)
{
    report::ReportData d;
    d.setVariable(QStringLiteral("cname"), cname);
    setGridData(d, members);
    return d;
}

bool printMembers(QWidget* parent, MemberReport which, RowsModel& members, const QString& cname,
                  const ReportShower& shower)
{
    // An empty list shows no report, and false tells the caller so.
    if (members.rowCount() == 0) return false;
    members.fetchAll();   // the print holds every row, not only those scrolled to
    const report::ReportTemplate tpl = memberReportTemplate(which);
    const report::ReportData data = memberReportData(members, cname);
    if (shower)
        shower(tpl, data);
    else
        report::previewReport(tpl, data, parent);
    // True means the report was handed over, not that it reached paper.
    return true;
}

} // namespace lume::membership
