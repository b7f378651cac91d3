// The handover report.
#include "desk/cashdesk/ui/handoverreport.h"

namespace lume::desk::cashdesk {

// Pairs a fixed page layout with the values that fill it. The layout names its values in square
// brackets, and handoverReportData supplies them under the same names, as variables for the title
// band and as data-set columns for the data band, so a name changed in one function must change in
// the other. The names that begin with # are not supplied here. The two columns of 95 mm together
// fill the 190 mm between the margins, so widening one means narrowing the other in the header,
// data and summary bands alike.
report::ReportTemplate handoverReportTemplate()
{
    // A4 portrait: 190 mm between the margins.
    return report::ReportTemplate::fromXml(QStringLiteral(
        "<report name=\"员工交班报表\">\n"
        "<page size=\"A4\" orientation=\"portrait\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
        "<font family=\"DejaVu Sans, Noto Sans CJK SC\" size=\"9\"/>\n"
        "<band type=\"title\" height=\"28\">\n"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"10\" size=\"14\" bold=\"true\" align=\"center\">员工交班报表</text>\n"
        "<text x=\"0\" y=\"12\" width=\"90\" height=\"6\">交班员工：[dbr]</text>\n"
        "<text x=\"100\" y=\"12\" width=\"90\" height=\"6\">接班员工：[jbr]</text>\n"
        "<text x=\"0\" y=\"19\" width=\"190\" height=\"6\">当班时间：[jdsj]</text>\n"
        "</band>\n<band type=\"columnHeader\" height=\"6\">\n"
        "<text x=\"0\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\" bold=\"true\" align=\"center\">收款方式</text>\n"
        "<text x=\"95\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\" bold=\"true\" align=\"center\">营业款</text>\n"
        "</band>\n<band type=\"data\" height=\"6\">\n"
        "<text x=\"0\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\">[jbmx_fkfs]</text>\n"
        "<text x=\"95\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\" align=\"right\" format=\"0.00\">[jbmx_fkje]</text>\n"
        "</band>\n<band type=\"summary\" height=\"6\">\n"
        "<text x=\"0\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\">合计</text>\n"
        "<text x=\"95\" y=\"0\" width=\"95\" height=\"6\" border=\"0.2\" align=\"right\" format=\"0.00\">"
        "[#sum:jbmx_fkje]</text>\n"
        "</band>\n<band type=\"pageFooter\" height=\"8\">\n"
        "<text x=\"0\" y=\"1\" width=\"120\" height=\"6\">打印时间：[#datetime]</text>\n"
        "</band>\n</report>\n"));
}

report::ReportData handoverReportData(const QString& operatorCode, const QString& nextOperator,
                                      const QString& period, const QList<MethodMoney>& takings)
{
    report::ReportData d;
    // The same operator code goes in under two names; the layout above prints it as dbr.
    d.setVariable(QStringLiteral("czy"), operatorCode);
    d.setVariable(QStringLiteral("dbr"), operatorCode);
    d.setVariable(QStringLiteral("jbr"), nextOperator);
    d.setVariable(QStringLiteral("jdsj"), period);
    QList<QVariantList> rows;
    // Each row keeps the order of the column names given to setDataSet below, method first and
    // amount second; swapping one without the other would print amounts under the method caption.
    // Empty takings give a data set with both columns and no rows.
    for (const MethodMoney& l : takings) rows << QVariantList{l.method, l.inHand.toString()};
    d.setDataSet({QStringLiteral("jbmx_fkfs"), QStringLiteral("jbmx_fkje")}, rows);
    return d;
}

} // namespace lume::desk::cashdesk
