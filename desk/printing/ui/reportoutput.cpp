// The designed reports of bills and check-ins, with the templates used when
// the program folder has none.
#include "desk/printing/ui/reportoutput.h"

#include <QApplication>
#include <QPrinter>

#include "desk/printing/reportfields.h"
#include "foundation/base/appdir.h"
#include "foundation/report/reportrenderer.h"

namespace lume::desk::printing {

namespace {

// The bill: its stay and cashier, the lines, then the amounts and members.
const char* const kBillTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="结账单">
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <band type="title" height="32">
    <text x="0" y="0" width="128" height="8" size="14" bold="true" align="center">宾客账单</text>
    <text x="0" y="9" width="64" height="5">房间:[Ztbh]</text>
    <text x="64" y="9" width="64" height="5">单号:[Zdbh]</text>
    <text x="0" y="14" width="64" height="5">会员:[Hykh] [Hyxm]</text>
    <text x="64" y="14" width="64" height="5">人数:[Bkrs]  服务:[Fwsmc]</text>
    <text x="0" y="19" width="64" height="5">进店:[Bdatetime]</text>
    <text x="64" y="19" width="64" height="5">离店:[Edatetime]</text>
    <text x="0" y="24" width="128" height="5">收银:[Syy]</text>
  </band>
  <band type="columnHeader" height="6">
    <text x="0" y="0" width="44" height="6">项目名称</text>
    <text x="44" y="0" width="12" height="6">单位</text>
    <text x="56" y="0" width="18" height="6" align="right">单价</text>
    <text x="74" y="0" width="14" height="6" align="right">数量</text>
    <text x="88" y="0" width="20" height="6" align="right">金额</text>
    <text x="108" y="0" width="20" height="6" align="right">惠后</text>
    <line x1="0" y1="6" x2="128" y2="6" line-width="0.2"/>
  </band>
  <band type="data" height="5">
    <text x="0" y="0" width="44" height="5">[line.xfxx_xmmc]</text>
    <text x="44" y="0" width="12" height="5">[line.xfxx_dw]</text>
    <text x="56" y="0" width="18" height="5" align="right">[line.xfxx_xmdj]</text>
    <text x="74" y="0" width="14" height="5" align="right">[line.xfsl]</text>
    <text x="88" y="0" width="20" height="5" align="right">[line.xfje]</text>
    <text x="108" y="0" width="20" height="5" align="right">[line.hhje]</text>
  </band>
  <band type="summary" height="42">
    <line x1="0" y1="1" x2="128" y2="1" line-width="0.2"/>
    <text x="0" y="2" width="64" height="5">消费总额:[Xfje]</text>
    <text x="64" y="2" width="64" height="5">优惠金额:[Yhje]</text>
    <text x="0" y="7" width="64" height="5">挂账金额:[Gzje]</text>
    <text x="64" y="7" width="64" height="5">应收金额:[Ysje]</text>
    <text x="0" y="12" width="64" height="5">押金金额:[yj]</text>
    <text x="64" y="12" width="64" height="5">现金支付:[xjzf]  找零:[zl]</text>
    <text x="0" y="17" width="64" height="5">储值卡:[Czzf]  代金券:[Djqzf]</text>
    <text x="64" y="17" width="64" height="5">银行卡:[Yhkzf]</text>
    <text x="0" y="22" width="128" height="10" wrap="true">[HyJfYe]</text>
    <text x="0" y="32" width="128" height="5">备注:[bz]</text>
    <text x="0" y="37" width="128" height="5">宾客签名:</text>
  </band>
</report>
)";

// The check-in receipt the guest signs.
const char* const kCheckInTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="开房单">
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <band type="title" height="78">
    <text x="0" y="0" width="128" height="9" size="14" bold="true" align="center">宾客开房单</text>
    <text x="0" y="11" width="64" height="6">宾客姓名:[xm]</text>
    <text x="64" y="11" width="64" height="6">房间号:[fjh]</text>
    <text x="0" y="17" width="64" height="6">证件类型:[zjlx]</text>
    <text x="64" y="17" width="64" height="6">证件编号:[zjbh]</text>
    <text x="0" y="23" width="64" height="6">房价:[fj]</text>
    <text x="64" y="23" width="64" height="6">营销顾问:[yxgw]</text>
    <text x="0" y="29" width="64" height="6">入住时间:[rzsj]</text>
    <text x="64" y="29" width="64" height="6">预离日期:[ylsj]</text>
    <text x="0" y="35" width="64" height="6">收款方式:[skfs]</text>
    <text x="64" y="35" width="64" height="6">收款时间:[sksj]</text>
    <text x="0" y="41" width="64" height="6">押金:[skje]</text>
    <text x="64" y="41" width="64" height="6">大写:[jedx]</text>
    <text x="0" y="47" width="128" height="6">接待员工:[czy]</text>
    <line x1="0" y1="55" x2="128" y2="55" line-width="0.2"/>
    <text x="0" y="60" width="128" height="6">宾客确认:</text>
  </band>
</report>
)";

// Printing, preview and PDF output all resolve their template here, so they agree on the file and
// on the fallback. Inside this namespace the bare name ReportTemplate is the enum that picks a
// report, while report::ReportTemplate is the parsed layout.
report::ReportTemplate templateOf(ReportTemplate which)
{
    return report::ReportTemplate::fromFileOrDefault(reportTemplatePath(which), defaultTemplateXml(which));
}

} // namespace

QString defaultTemplateXml(ReportTemplate which)
{
    // The literals are plain char arrays holding Chinese text, so they are decoded as UTF-8, which
    // is also what their XML header declares. A value other than Bill gets the check-in template.
    return QString::fromUtf8(which == ReportTemplate::Bill ? kBillTemplate : kCheckInTemplate);
}

// Turns a job into the two things a template can name: variables under their own names, and a
// table whose columns carry the line prefix. A job whose rows have the keys xfsl and xfje gives
// the columns line.xfsl and line.xfje, which the data band prints as [line.xfsl] and [line.xfje].
report::ReportData reportDataOf(const ReportJob& job)
{
    report::ReportData data;
    for (auto it = job.variables.begin(); it != job.variables.end(); ++it) data.setVariable(it.key(), it.value());
    // first() needs a non-empty list, so a job without rows, such as a check-in receipt, gets its
    // variables and no data set.
    if (!job.rows.isEmpty()) {
        // The first row's keys fix the columns and their order for the whole table. A key that
        // appears only in a later row is not printed.
        const QStringList keys = job.rows.first().keys();
        QStringList columns;
        for (const QString& k : keys) columns << kReportLinePrefix + k;
        QList<QVariantList> rows;
        for (const auto& row : job.rows) {
            QVariantList values;
            // Values are looked up by key in column order, so they stay under the right heading. A
            // row lacking a key contributes a default value instead of shifting the rest to the
            // left.
            for (const QString& k : keys) values << row.value(k);
            rows << values;
        }
        data.setDataSet(columns, rows);
    }
    return data;
}

QString reportTemplatePath(ReportTemplate which)
{
    // The designer asks for its path here too, so a template saved there is the one the next
    // report reads. Changing a name here moves both sides together.
    return appPath(which == ReportTemplate::Bill ? QStringLiteral("ReportFile/kfSyzd.rmf")
                                                 : QStringLiteral("ReportFile/Kfzd.rmf"));
}

// Template and data are built before the branch, so the preview and the paper show the same
// content. job.ok() is not consulted here; a caller that cares checks it first.
void outputReport(ReportTemplate which, const ReportJob& job)
{
    const report::ReportTemplate tpl = templateOf(which);
    const report::ReportData data = reportDataOf(job);
    if (job.preview) {
        // The active window becomes the parent of the preview. It is null when no window of the
        // application has the focus.
        report::previewReport(tpl, data, QApplication::activeWindow());
        // Leaving here keeps a preview from also going to the printer.
        return;
    }
    QPrinter printer;
    report::printReport(tpl, data, printer);
}

bool reportToPdf(ReportTemplate which, const ReportJob& job, const QString& pdfPath)
{
    // The result of the renderer is passed straight on. job.preview plays no part on this path.
    return report::renderToPdf(templateOf(which), reportDataOf(job), pdfPath);
}

} // namespace lume::desk::printing
