// The rights map's columns and captions.
#include "hotel/rights/rightsmap.h"

namespace lume {

namespace {

// Catering and recreation share their columns and lengths; where their
// captions differ the catering one is given first.
struct SharedColumn {
    // Written without its program prefix: buildMap() puts "cy_" and then "xy_" before it, so the
    // one entry "ctcz" becomes the two columns cy_ctcz and xy_ctcz.
    const char* suffix;
    QString catering;
    QString recreation;
    // The order is the numbering: the first caption is position 1, and a column is as long as its
    // list. A caption put in the middle renumbers those after it, and a rights string made before
    // would then be read against the wrong captions.
    QStringList cateringPositions;
    // When given, this list replaces the catering one as a whole and is not merged with it, so it
    // names every position, including those whose caption is the same. Since empty means "take
    // catering's", an entry cannot say that recreation has no positions.
    QStringList recreationPositions;   // empty: the same as catering's
};

// Twelve positions shared by cy_hygl, xy_hygl and kf_hygl, so a change here alters all three
// columns at once. Like the lists below it is built during static initialisation and copied into
// the map on the map's first use; that first use therefore has to come after these lists exist,
// not from another file's static initialiser.
const QStringList kMemberPositions = {
    QStringLiteral("添加会员"),     QStringLiteral("修改会员"),     QStringLiteral("删除会员"),
    QStringLiteral("会员充值"),     QStringLiteral("修改密码"),     QStringLiteral("会员转账"),
    QStringLiteral("会员挂失"),     QStringLiteral("会员换卡"),     QStringLiteral("会员充值查询"),
    QStringLiteral("会员转账查询"), QStringLiteral("储值余额查询"), QStringLiteral("会员换卡查询"),
};

// Thirteen positions, shared by cy_ydgl, xy_ydgl and kf_ydgl. A caption does not identify a right
// by itself: 便签记录 is position 7 here and position 2 in kToolPositions, so a right is named by
// column and position together.
const QStringList kBookingPositions = {
    QStringLiteral("增加预订"),   QStringLiteral("修改预订"),         QStringLiteral("取消预订"),
    QStringLiteral("恢复预订"),   QStringLiteral("房态预订状态一览"), QStringLiteral("查看来电日志"),
    QStringLiteral("便签记录"),   QStringLiteral("添加客户"),         QStringLiteral("修改客户"),
    QStringLiteral("删除客户"),   QStringLiteral("加入会员"),         QStringLiteral("入黑名单"),
    QStringLiteral("删除黑名单"),
};

// Used by the three jcgl columns of catering, recreation and rooms.
const QStringList kStoragePositions = {QStringLiteral("随身物品寄存"), QStringLiteral("商品寄存")};
// Used by the three fzgj columns in the same way.
const QStringList kToolPositions = {QStringLiteral("提醒管理"), QStringLiteral("便签记录"), QStringLiteral("通讯录")};
// Used by the three xtwh columns in the same way.
const QStringList kMaintenancePositions = {QStringLiteral("数据初始化"), QStringLiteral("操作日志"),
                                           QStringLiteral("系统设置")};

// The entries buildMap() goes through twice, once for each prefix. Their order here is the order
// of the columns inside both the cy_ and the xy_ block.
const QList<SharedColumn>& sharedColumns()
{
    // A trailing {} leaves the recreation list empty, so the xy_ column takes the catering
    // captions. The entries "cphc" and "gqgl" share only the suffix and the length of one:
    // position 1 of cy_cphc is 出品划菜, while position 1 of xy_cphc is 自助刷卡.
    static const QList<SharedColumn> columns = {
        {"ctcz", QStringLiteral("餐台操作"), QStringLiteral("手牌操作"),
         {QStringLiteral("宾客开台"), QStringLiteral("修改开台"), QStringLiteral("调换餐台"), QStringLiteral("合并餐台"),
          QStringLiteral("拆分餐台"), QStringLiteral("取消开台"), QStringLiteral("餐台状态")},
         {QStringLiteral("宾客开单"), QStringLiteral("修改开单"), QStringLiteral("调换手牌"), QStringLiteral("合并账单"),
          QStringLiteral("拆分账单"), QStringLiteral("取消开单"), QStringLiteral("手牌状态")}},
        {"xfcz", QStringLiteral("消费操作"), QStringLiteral("消费操作"),
         {QStringLiteral("客人点菜"), QStringLiteral("客人退菜"), QStringLiteral("客人换菜"), QStringLiteral("客人赠送"),
          QStringLiteral("菜品转台"), QStringLiteral("复制菜品"), QStringLiteral("临时菜")},
         {QStringLiteral("宾客点单"), QStringLiteral("宾客退单"), QStringLiteral("点单调换"), QStringLiteral("顾客赠送"),
          QStringLiteral("项目转单"), QStringLiteral("复制项目"), QStringLiteral("临时项")}},
        {"skcz", QStringLiteral("收款操作"), QStringLiteral("收款操作"),
         {QStringLiteral("预收押金"), QStringLiteral("暂结"), QStringLiteral("埋单"), QStringLiteral("预打账单"),
          QStringLiteral("会员刷卡"), QStringLiteral("方案折"), QStringLiteral("任意折"), QStringLiteral("免单"),
          QStringLiteral("挂账"), QStringLiteral("挂账单结账"), QStringLiteral("会员充值"), QStringLiteral("打开钱箱")},
         {}},
        {"zwgl", QStringLiteral("账务管理"), QStringLiteral("账务管理"),
         {QStringLiteral("上交营业款"), QStringLiteral("下放备用金"), QStringLiteral("交班管理"), QStringLiteral("账单管理"),
          QStringLiteral("挂账单结账"), QStringLiteral("反结账")},
         {}},
        {"hygl", QStringLiteral("会员管理"), QStringLiteral("会员管理"), kMemberPositions, {}},
        {"ydgl", QStringLiteral("预定管理"), QStringLiteral("预定管理"), kBookingPositions, {}},
        {"jcgl", QStringLiteral("寄存管理"), QStringLiteral("寄存管理"), kStoragePositions, {}},
        {"cphc", QStringLiteral("出品划菜"), QStringLiteral("自助刷卡"), {QStringLiteral("出品划菜")},
         {QStringLiteral("自助刷卡")}},
        {"gqgl", QStringLiteral("沽清设置"), QStringLiteral("技师管理"), {QStringLiteral("沽清设置")},
         {QStringLiteral("技师管理")}},
        {"fzgj", QStringLiteral("辅助工具"), QStringLiteral("辅助工具"), kToolPositions, {}},
        {"xtwh", QStringLiteral("系统维护"), QStringLiteral("系统维护"), kMaintenancePositions, {}},
        {"yycx", QStringLiteral("营业查询"), QStringLiteral("营业查询"),
         {QStringLiteral("消费餐台一览"), QStringLiteral("消费明细"), QStringLiteral("消费明细分类统计"),
          QStringLiteral("挂账单回款查询"), QStringLiteral("交班交款查询"), QStringLiteral("特价菜销售统计"),
          QStringLiteral("退菜情况统计"), QStringLiteral("赠菜情况统计"), QStringLiteral("催菜情况统计"),
          QStringLiteral("出品部消耗物料统计"), QStringLiteral("日营业统计"), QStringLiteral("月营业统计"),
          QStringLiteral("日月营业走势"), QStringLiteral("收款方式汇总"), QStringLiteral("收退款明细"),
          QStringLiteral("菜品销售成本统计"), QStringLiteral("商品销售统计排行"), QStringLiteral("桌台翻台系统统计"),
          QStringLiteral("员工提成统计"), QStringLiteral("综合营业统计")},
         {}},
    };
    return columns;
}

// Puts the whole map together from the module string, the shared entries and the columns written
// out below. rightsMap() calls it once and keeps the result.
QList<RightsColumn> buildMap()
{
    // Each step appends, so the order of the statements is the order of the map.
    QList<RightsColumn> map;
    // The module string's positions are the programs, captioned as the
    // rights editor's tabs name them.
    map << RightsColumn{kModuleColumn, QStringLiteral("模块"),
                        {QStringLiteral("系统设置"), QStringLiteral("餐饮管理"), QStringLiteral("客房管理"),
                         QStringLiteral("库存管理"), QStringLiteral("人事管理"), QStringLiteral("POS销售"),
                         QStringLiteral("康乐管理")}};
    // Two passes over the same entries instead of one, so that all cy_ columns stand before the
    // first xy_ column. A single loop adding both would alternate them and break the table's
    // order.
    for (const SharedColumn& c : sharedColumns())
        map << RightsColumn{QStringLiteral("cy_") + QLatin1String(c.suffix), c.catering, c.cateringPositions};
    // The fallback is settled here, once, so readers of the map find a full list in every column.
    // For "hygl" the recreation list is empty and xy_hygl gets the twelve member captions; "ctcz"
    // brings its own seven and xy_ctcz takes those.
    for (const SharedColumn& c : sharedColumns())
        map << RightsColumn{QStringLiteral("xy_") + QLatin1String(c.suffix), c.recreation,
                            c.recreationPositions.isEmpty() ? c.cateringPositions : c.recreationPositions};
    // The remaining columns carry their full names. The room columns are written out although many
    // suffixes are the same as above, because their positions differ: kf_ctcz has eight where
    // cy_ctcz has seven, and kf_xfcz five where cy_xfcz has seven. Where the positions do agree,
    // the shared lists are used again.
    map << QList<RightsColumn>{
        {QStringLiteral("kf_ctcz"), QStringLiteral("房间操作"),
         {QStringLiteral("宾客开房"), QStringLiteral("修改开房"), QStringLiteral("调换房间"), QStringLiteral("合并账单"),
          QStringLiteral("拆分账单"), QStringLiteral("取消开房"), QStringLiteral("制作门卡"), QStringLiteral("钟点转全天")}},
        {QStringLiteral("kf_xfcz"), QStringLiteral("消费操作"),
         {QStringLiteral("消费入账"), QStringLiteral("消费退单"), QStringLiteral("消费赠送"), QStringLiteral("临时项目"),
          QStringLiteral("消费转单")}},
        {QStringLiteral("kf_skcz"), QStringLiteral("收款操作"),
         {QStringLiteral("收取押金"), QStringLiteral("结账离店"), QStringLiteral("退未结"), QStringLiteral("会员刷卡"),
          QStringLiteral("会员挂账"), QStringLiteral("挂账单结账"), QStringLiteral("方案折"), QStringLiteral("任意折"),
          QStringLiteral("免单"), QStringLiteral("会员充值"), QStringLiteral("打开钱箱")}},
        {QStringLiteral("kf_zwgl"), QStringLiteral("账务管理"),
         {QStringLiteral("上交营业款"), QStringLiteral("下放备用金"), QStringLiteral("夜审报告"), QStringLiteral("交班管理"),
          QStringLiteral("账单管理"), QStringLiteral("挂账单管理"), QStringLiteral("退未结管理"), QStringLiteral("反结账")}},
        {QStringLiteral("kf_fwzx"), QStringLiteral("房务中心"),
         {QStringLiteral("房态管理"), QStringLiteral("押金预警"), QStringLiteral("借物管理"), QStringLiteral("失物管理"),
          QStringLiteral("保洁管理"), QStringLiteral("事项管理"), QStringLiteral("自用房管理"), QStringLiteral("维修房管理"),
          QStringLiteral("客房统计")}},
        {QStringLiteral("kf_hygl"), QStringLiteral("会员管理"), kMemberPositions},
        {QStringLiteral("kf_xydw"), QStringLiteral("协议单位"),
         {QStringLiteral("添加协议单位"), QStringLiteral("修改协议单位"), QStringLiteral("删除协议单位")}},
        {QStringLiteral("kf_ydgl"), QStringLiteral("预定管理"), kBookingPositions},
        {QStringLiteral("kf_jcgl"), QStringLiteral("寄存管理"), kStoragePositions},
        {QStringLiteral("kf_fzgj"), QStringLiteral("辅助工具"), kToolPositions},
        {QStringLiteral("kf_xtwh"), QStringLiteral("系统维护"), kMaintenancePositions},
        {QStringLiteral("kf_yycx"), QStringLiteral("营业查询"),
         {QStringLiteral("来宾个人信息"), QStringLiteral("入住登记信息"), QStringLiteral("预离宾客信息"),
          QStringLiteral("含早餐客房"), QStringLiteral("已过预离期客房"), QStringLiteral("夜审房态"),
          QStringLiteral("夜审报告"), QStringLiteral("在店客人账务一览"), QStringLiteral("收/退款明细"),
          QStringLiteral("押金预警"), QStringLiteral("收款方式汇总"), QStringLiteral("消费明细"),
          QStringLiteral("消费明细分类统计"), QStringLiteral("挂账单回款查询"), QStringLiteral("交班交款查询"),
          QStringLiteral("日营业统计"), QStringLiteral("月营业统计"), QStringLiteral("赠单情况统计"),
          QStringLiteral("退单情况统计"), QStringLiteral("协议单业务统计"), QStringLiteral("门锁制卡记录"),
          QStringLiteral("话费详单查询"), QStringLiteral("员工提成统计"), QStringLiteral("综合营业统计")}},
        {QStringLiteral("kc_rcgl"), QStringLiteral("日常管理"),
         {QStringLiteral("入库记账"), QStringLiteral("出库记账"), QStringLiteral("调拨记账"), QStringLiteral("入库查询"),
          QStringLiteral("出库查询"), QStringLiteral("调拨查询")}},
        {QStringLiteral("kc_kcgl"), QStringLiteral("库存管理"),
         {QStringLiteral("报警库存"), QStringLiteral("计划采购单"), QStringLiteral("盘点结转"), QStringLiteral("库存反结转")}},
        {QStringLiteral("kc_tjcx"), QStringLiteral("统计查询"),
         {QStringLiteral("当前库存查询"), QStringLiteral("物品进价分析"), QStringLiteral("库存变动查询"),
          QStringLiteral("库存成本统计")}},
        {QStringLiteral("kc_xtsz"), QStringLiteral("系统设置"),
         {QStringLiteral("仓库设置"), QStringLiteral("往来单位"), QStringLiteral("单位设置"), QStringLiteral("货品管理"),
          QStringLiteral("期初建账"), QStringLiteral("其它设置")}},
        {QStringLiteral("rs_rsgl"), QStringLiteral("人事管理"),
         {QStringLiteral("员工信息管理"), QStringLiteral("员工请假"), QStringLiteral("员工奖惩"), QStringLiteral("员工调动"),
          QStringLiteral("员工离职"), QStringLiteral("员工调薪")}},
        {QStringLiteral("rs_gzgl"), QStringLiteral("工资管理"),
         {QStringLiteral("工资模版管理"), QStringLiteral("员工模版设置"), QStringLiteral("提取员工提成"),
          QStringLiteral("生成工资表")}},
        {QStringLiteral("rs_tjcx"), QStringLiteral("统计查询"), {QStringLiteral("员工信息统计"), QStringLiteral("员工工资统计")}},
        {QStringLiteral("rs_xtsz"), QStringLiteral("系统设置"),
         {QStringLiteral("部门设置"), QStringLiteral("奖惩设置"), QStringLiteral("职位设置"), QStringLiteral("请假理由"),
          QStringLiteral("职称设置"), QStringLiteral("个税设置")}},
        {QStringLiteral("pos_qx"), QStringLiteral("POS销售"),
         {QStringLiteral("系统设置"), QStringLiteral("销售退货"), QStringLiteral("修改折扣"), QStringLiteral("选择仓库"),
          QStringLiteral("选择导购")}},
        {QStringLiteral("xtsz_jcsz"), QStringLiteral("基础设置"),
         {QStringLiteral("付款方式"), QStringLiteral("物料设置"), QStringLiteral("计价单位"), QStringLiteral("服务费设置"),
          QStringLiteral("员工设置"), QStringLiteral("仓库设置"), QStringLiteral("会员设置"), QStringLiteral("计时设置"),
          QStringLiteral("商品设置"), QStringLiteral("菜单设置"), QStringLiteral("特价设置"), QStringLiteral("出品部门"),
          QStringLiteral("出品方案"), QStringLiteral("优惠方案"), QStringLiteral("员工提成"), QStringLiteral("操作员设置")}},
        {QStringLiteral("xtsz_xysz"), QStringLiteral("康乐设置"),
         {QStringLiteral("班次设置"), QStringLiteral("手牌设置"), QStringLiteral("退单原因"), QStringLiteral("营业点设置")}},
        {QStringLiteral("xtsz_cysz"), QStringLiteral("餐饮设置"),
         {QStringLiteral("餐段设置"), QStringLiteral("餐台设置"), QStringLiteral("烹饪要求"), QStringLiteral("退菜原因"),
          QStringLiteral("营业点设置")}},
        {QStringLiteral("xtsz_kfsz"), QStringLiteral("客房设置"),
         {QStringLiteral("班次设置"), QStringLiteral("客房设置"), QStringLiteral("证件类型"), QStringLiteral("换房理由"),
          QStringLiteral("客人来源"), QStringLiteral("营业点设置")}},
    };
    return map;
}

} // namespace

// The list is const and lives until the program ends, so references to it and pointers to its
// columns can be kept by callers.
const QList<RightsColumn>& rightsMap()
{
    // Built on the first call; the language lets one thread build it while others calling at that
    // moment wait.
    static const QList<RightsColumn> map = buildMap();
    return map;
}

// Goes through the map from the front and answers with a pointer into it, which the caller must
// not delete. rightCaption() and fullRights() both look their column up here, so they accept the
// same names.
const RightsColumn* rightsColumn(const QString& column)
{
    // The loop variable has to stay a reference: its address is returned, and the address of a
    // copy would be invalid once the loop ends. The whole name is compared, so "CY_CTCZ" finds
    // cy_ctcz, but "ctcz" without its prefix finds nothing.
    for (const RightsColumn& c : rightsMap())
        if (c.column.compare(column, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString rightCaption(const QString& column, int position)
{
    const RightsColumn* c = rightsColumn(column);
    // The null test comes first because length() needs a column. The range test keeps at() inside
    // the list, as at() must not be given an index outside it. With the five positions of pos_qx,
    // 0 and 6 both give an empty text.
    if (!c || position < 1 || position > c->length()) return QString();
    // Positions count from 1 and the list from 0: position 5 of pos_qx reads index 4, 选择导购.
    return c->positions.at(position - 1);
}

// The length is taken from the map at the time of the call, so a column that gains a position gets
// a longer string from then on, while strings made earlier stay as they were.
QString fullRights(const QString& column, bool granted)
{
    const RightsColumn* c = rightsColumn(column);
    // One character repeated for each position: kc_kcgl has four, which gives "2222" when granted
    // and "1111" when not. An unknown column gives an empty string in both cases, so a caller that
    // must tell a misspelt name from a refusal has to check for empty.
    return c ? QString(c->length(), granted ? u'2' : u'1') : QString();
}

} // namespace lume
