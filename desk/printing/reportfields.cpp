// The designed reports' fields and their samples.
#include "desk/printing/reportfields.h"

namespace lume::desk::printing {

namespace {

// Static tables pair a field's name with a caption for the designer's list and a made-up value for
// its preview. The two field-list functions turn the tables into names and captions, and the two
// sample functions turn the same tables into a ReportJob, so the list and the preview cannot
// disagree about which names exist. Line columns get their prefix only in the list; in a job's
// rows they keep the bare name.
struct SampleField {
    const char* name;
    const char* caption;
    const char* sample;
};

// Kept beside the code that fills them (billReport, reportLines,
// checkInReportVariables): a name added there belongs here too.
constexpr SampleField kBillVariables[] = {
    {"Ztbh", "房间号", "B301"},
    {"Zdbh", "账单号", "ZD240305001"},
    {"Syy", "收银员", "888|收银员"},
    {"Hykh", "会员卡号", "M001"},
    {"Hyxm", "会员姓名", "王会员"},
    {"Hyjf", "会员积分", "0"},
    {"Bdatetime", "进店时间", "2024-03-05 12:00:00"},
    {"Edatetime", "离店时间", "2024-03-06 11:30:00"},
    {"Bkrs", "人数", "2"},
    {"Fwsmc", "服务员", "李服务"},
    {"yj", "押金", "500.00"},
    {"Xfje", "消费总额", "204.00"},
    {"Yhje", "优惠金额", "66.80"},
    {"Gzje", "挂账金额", "100.00"},
    {"Ysje", "应收金额", "37.20"},
    {"Czzf", "储值卡支付", "0.00"},
    {"Djqzf", "代金券支付", "0.00"},
    {"Yhkzf", "银行卡支付", "0.00"},
    {"xjzf", "现金支付", "40.00"},
    {"zl", "找零", "2.80"},
    {"bz", "备注", ""},
    {"HyJfYe", "会员积分余额", "M001\\王会员,总积分120,卡余额380.5元;"},
};

// Keys of one entry in ReportJob::rows, so they stand without kReportLinePrefix. The amounts
// agree: 38.00 times 2 gives 76.00.
constexpr SampleField kBillLineColumns[] = {
    {"xfxx_xmbh", "项目编号", "1001"},
    {"xfxx_xmmc", "项目名称", "回锅肉"},
    {"xfxx_xmlxbh", "项目类别编号", "01"},
    {"xfxx_xmlxmc", "项目类别", "热菜"},
    {"xfxx_dw", "单位", "份"},
    {"xfxx_xmdj", "单价", "38.00"},
    {"xfxx_dzbl", "折扣比例", "1"},
    {"xfxx_dzdj", "折后单价", "38.00"},
    {"xfsl", "数量", "2"},
    {"xfje", "金额", "76.00"},
    {"hhje", "惠后金额", "76.00"},
    {"yfje", "优惠", "0.00"},
};

constexpr SampleField kCheckInVariables[] = {
    {"xm", "宾客姓名", "张三"},
    {"fjh", "房间号", "B302"},
    {"fj", "房价", "268.00"},
    {"rzsj", "入住时间", "2024-03-05 12:00:00"},
    {"ylsj", "预离日期", "2024-03-07"},
    {"skfs", "收款方式", "现金"},
    {"sksj", "收款时间", "2024-03-05 12:00:00"},
    {"skje", "押金", "500"},
    {"jedx", "押金大写", "伍佰元整"},
    {"zjlx", "证件类型", "身份证"},
    {"zjbh", "证件编号", "110101199001010022"},
    {"czy", "接待员工", "888"},
    {"yxgw", "营销顾问", "李经理"},
};

// The prefix goes in front of the name only: "line." and "xfje" give "line.xfje", while the
// caption stays as it is.
template <typename Range>
void appendFields(QList<ReportField>& out, const Range& fields, const QString& prefix)
{
    for (const SampleField& f : fields)
        out.append({prefix + QString::fromUtf8(f.name), QString::fromUtf8(f.caption)});
}

// Keys are case-sensitive, so Xfje and xfje would stay apart. A name entered twice in a table
// would keep only its last sample here, yet appendFields would list it twice.
template <typename Range>
QMap<QString, QString> samplesOf(const Range& fields)
{
    QMap<QString, QString> out;
    for (const SampleField& f : fields) out.insert(QString::fromUtf8(f.name), QString::fromUtf8(f.sample));
    return out;
}

} // namespace

QList<ReportField> billReportFields()
{
    QList<ReportField> out;
    appendFields(out, kBillVariables, QString());
    appendFields(out, kBillLineColumns, kReportLinePrefix);
    return out;
}

QList<ReportField> checkInReportFields()
{
    QList<ReportField> out;
    appendFields(out, kCheckInVariables, QString());
    return out;
}

ReportJob sampleBillJob()
{
    ReportJob job;
    job.variables = samplesOf(kBillVariables);
    const QMap<QString, QString> line = samplesOf(kBillLineColumns);
    // Starts as a copy of the first row, so columns not replaced below keep their values: quantity
    // 2, discount rate 1 and the category. A new price therefore needs new amounts too, here 5.00
    // times 2 for 10.00.
    QMap<QString, QString> second = line;
    second[QStringLiteral("xfxx_xmbh")] = QStringLiteral("2002");
    second[QStringLiteral("xfxx_xmmc")] = QStringLiteral("矿泉水");
    second[QStringLiteral("xfxx_dw")] = QStringLiteral("瓶");
    second[QStringLiteral("xfxx_xmdj")] = QStringLiteral("5.00");
    second[QStringLiteral("xfxx_dzdj")] = QStringLiteral("5.00");
    second[QStringLiteral("xfje")] = QStringLiteral("10.00");
    second[QStringLiteral("hhje")] = QStringLiteral("10.00");
    job.rows = {line, second};
    return job;
}

ReportJob sampleCheckInJob()
{
    // Only variables are filled; the check-in report has no line columns, so no rows are added.
    ReportJob job;
    job.variables = samplesOf(kCheckInVariables);
    return job;
}

} // namespace lume::desk::printing
