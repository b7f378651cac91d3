// The debt-bill list's report.
#include "desk/accounts/ui/debtlistreport.h"

#include "foundation/base/clock.h"

namespace lume::desk {

namespace {

// A4 landscape: 277 mm between the margins.
const QList<ListReportColumn> kColumns = {
    {"序号", "#line", 10, false, false},           {"账单号", "zdjl_zdh", 30, false, false},
    {"客户卡号", "zdjl_hybh", 20, false, false},   {"客户名称", "zdjl_hyxm", 25, false, false},
    {"消费金额", "zdjl_xfje", 20, true, true},     {"应收金额", "zdjl_ssje", 20, true, true},
    {"优惠金额", "zdjl_Allyhje", 20, true, true},  {"欠款金额", "zdjl_qkje", 20, true, true},
    {"部分回款", "hkje", 20, true, false},         {"收银员", "zdjl_czy", 15, false, false},
    {"挂账时间", "zdjl_ldsj", 35, false, false},   {"结账备注", "zdjl_jzbz", 42, false, false},
};

// Titles, captions and fields are pasted into XML, where a bare ampersand, angle bracket or quote
// would break the document.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString textItem(double x, double y, double width, const QString& content, const QString& extra = {})
{
    // extra is inserted unescaped because it carries attributes, so callers must pass well-formed
    // ones. It and the content are filled by a single two-argument arg call, so a percent sign
    // with a digit in one is not taken for a placeholder by the other.
    return QStringLiteral("<text x=\"%1\" y=\"%2\" width=\"%3\" height=\"6\" border=\"0.2\"%4>%5</text>\n")
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(extra, escaped(content));
}

} // namespace

// One pass over the columns builds the header, data and summary cells at the same x, which keeps
// the three bands aligned.
report::ReportTemplate listReportTemplate(const QString& title, const QList<ListReportColumn>& columns)
{
    QString header, data, sums;
    double x = 0;
    for (const ListReportColumn& c : columns) {
        const QString caption = QString::fromUtf8(c.caption);
        const QString field = QStringLiteral("[%1]").arg(QLatin1String(c.field));
        const QString number = c.amount ? QStringLiteral(" align=\"right\" format=\"0.00\"") : QString();
        header += textItem(x, 0, c.width, caption, QStringLiteral(" bold=\"true\" align=\"center\""));
        data += textItem(x, 0, c.width, field, number);
        // A summed column prints its total, and an unsummed first column prints 合计. For the debt
        // list, 序号 gets the 合计 caption, 消费金额 gets its sum, and 部分回款, an amount that is not summed,
        // stays empty.
        sums += textItem(x, 0, c.width,
                         c.summed ? QStringLiteral("[#sum:%1]").arg(QLatin1String(c.field))
                                : (x == 0 ? QStringLiteral("合计") : QString()),
                         number);
        // Widths add up from the left: 10, 30, 20 and 25 put 消费金额 at 85. The debt list ends at
        // exactly 277, the full printable width, and nothing here checks for more, so widening one
        // column means narrowing another.
        x += c.width;
    }
    // date1, date2 and cname are filled from variables of the same names, which the report data
    // must set.
    const QString xml =
        QStringLiteral("<report name=\"") + escaped(title) + QStringLiteral("\">\n"
                       "<page size=\"A4\" orientation=\"landscape\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
                       "<font family=\"DejaVu Sans, Noto Sans CJK SC\" size=\"8\"/>\n"
                       "<band type=\"title\" height=\"20\">\n"
                       "<text x=\"0\" y=\"0\" width=\"277\" height=\"10\" size=\"14\" bold=\"true\" align=\"center\">")
        + escaped(title) + QStringLiteral("</text>\n"
                       "<text x=\"0\" y=\"12\" width=\"120\" height=\"6\">起始时间：[date1]</text>\n"
                       "<text x=\"140\" y=\"12\" width=\"137\" height=\"6\">结束时间：[date2]</text>\n"
                       "</band>\n<band type=\"columnHeader\" height=\"6\">\n")
        + header + QStringLiteral("</band>\n<band type=\"data\" height=\"6\">\n") + data
        + QStringLiteral("</band>\n<band type=\"summary\" height=\"6\">\n") + sums
        + QStringLiteral("</band>\n<band type=\"pageFooter\" height=\"8\">\n"
                         "<text x=\"0\" y=\"1\" width=\"120\" height=\"6\">时间：[#datetime]</text>\n"
                         "<text x=\"140\" y=\"1\" width=\"137\" height=\"6\">操 作 员：[cname]</text>\n"
                         "</band>\n</report>\n");
    return report::ReportTemplate::fromXml(xml);
}

report::ReportTemplate debtListTemplate() { return listReportTemplate(QStringLiteral("挂账单信息"), kColumns); }

report::ReportData debtListData(const QList<accounts::DebtBillRow>& rows, const QString& from, const QString& to,
                                const QString& operatorText)
{
    report::ReportData d;
    d.setVariable(QStringLiteral("date1"), from);
    d.setVariable(QStringLiteral("date2"), to);
    d.setVariable(QStringLiteral("cname"), operatorText);
    QStringList columns;
    // The row number has no data behind it, so it is left out. The eleven remaining fields must
    // keep the order of the values below, since they are matched by position.
    for (const ListReportColumn& c : kColumns)
        if (QLatin1String(c.field) != QLatin1String("#line")) columns << QLatin1String(c.field);
    QList<QVariantList> values;
    // Amounts are handed over as text, and the repaid text goes in unchanged.
    for (const accounts::DebtBillRow& r : rows)
        values << QVariantList{r.number,           r.customerCode,          r.customerName, r.consumption.toString(),
                               r.due.toString(),   r.discounts.toString(),  r.owed.toString(), r.repaid,
                               r.cashier,          dateTimeText(r.departedAt), r.remark};
    d.setDataSet(columns, values);
    return d;
}

} // namespace lume::desk
