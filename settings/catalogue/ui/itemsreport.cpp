// The item list's report.
#include "settings/catalogue/ui/itemsreport.h"

#include "foundation/base/clock.h"

namespace lume::settings {

namespace {

// Builds the item list's printed report in two halves, a layout template and its data set, both
// driven by one column table. The template turns each column into a heading cell and a data cell
// bound to a field name in brackets. The data half registers the same field names and fills the
// rows in the same order, so a column added to the table reaches both. Widths must add up to at
// most 277: the present ones, 22 + 40 + 30 and so on to 21, fill it exactly.
struct Column {
    const char* caption;
    const char* field;
    double width;   // mm; A4 landscape holds 277 between the margins
    bool amount;
};

const QList<Column> kColumns = {
    {"项目编码", "Cpzl_bm", 22, false}, {"商品名称", "cpzl_mc", 40, false},  {"第一别名", "Cpzl_mc1", 30, false},
    {"第二别名", "Cpzl_mc2", 30, false}, {"项目小类", "Cpzl_lx", 18, false}, {"计价单位", "Cpzl_jjdw", 18, false},
    {"标准价", "Cpzl_dwjg", 22, true},  {"会员价", "Cpzl_hyjg", 22, true},  {"成本价格", "Cpzl_cb", 22, true},
    {"套餐", "Cpzl_tcbj", 16, false},   {"时价", "Cpzl_sjcp", 16, false},   {"停止供应", "Cpzl_tzgy", 21, false},
};

// `content` is escaped, but `extra` goes into the tag as it is, so it must be well-formed
// attributes starting with a space. The last arg() takes both strings at once, so a percent sign
// in one is not taken for a placeholder.
QString text(double x, double y, double width, const QString& content, const QString& extra = {})
{
    return QStringLiteral("<text x=\"%1\" y=\"%2\" width=\"%3\" height=\"6\" border=\"0.2\"%4>%5</text>\n")
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(extra, content.toHtmlEscaped());
}

} // namespace

report::ReportTemplate itemsReportTemplate()
{
    QString header, data;
    double x = 0;
    for (const Column& c : kColumns) {
        const QString number = c.amount ? QStringLiteral(" align=\"right\" format=\"0.00\"") : QString();
        header += text(x, 0, c.width, QString::fromUtf8(c.caption), QStringLiteral(" bold=\"true\" align=\"center\""));
        data += text(x, 0, c.width, QStringLiteral("[%1]").arg(QLatin1String(c.field)), number);
        // The running sum puts each cell where the last one ended: 0, then 22, then 62.
        x += c.width;
    }
    const QString xml =
        QStringLiteral("<report name=\"商品信息\">\n"
                       "<page size=\"A4\" orientation=\"landscape\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
                       "<font family=\"DejaVu Sans, Noto Sans CJK SC\" size=\"8\"/>\n"
                       "<band type=\"title\" height=\"20\">\n"
                       "<text x=\"0\" y=\"0\" width=\"277\" height=\"10\" size=\"14\" bold=\"true\" align=\"center\">商品信息</text>\n"
                       "<text x=\"0\" y=\"12\" width=\"140\" height=\"6\">打印日期：[date]</text>\n"
                       "</band>\n<band type=\"columnHeader\" height=\"6\">\n")
        + header + QStringLiteral("</band>\n<band type=\"data\" height=\"6\">\n") + data
        + QStringLiteral("</band>\n</report>\n");
    return report::ReportTemplate::fromXml(xml);
}

report::ReportData itemsReportData(const ResultRows& items)
{
    report::ReportData d;
    d.setVariable(QStringLiteral("date"), Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    QStringList columns;
    for (const Column& c : kColumns) columns << QLatin1String(c.field);
    QList<QVariantList> rows;
    for (int i = 0; i < items.size(); ++i) {
        QVariantList row;
        for (const Column& c : kColumns) {
            const QVariant v = items.value(i, QLatin1String(c.field));
            // Amounts are normalised through Money; the rest is plain trimmed text, so a null
            // field prints as an empty cell.
            row << (c.amount ? QVariant(Money::fromVariant(v).toString()) : QVariant(v.toString().trimmed()));
        }
        rows << row;
    }
    d.setDataSet(columns, rows);
    return d;
}

} // namespace lume::settings
