// The settings program's page table.
#include "settings/domain/pages.h"

#include "foundation/auth/rights.h"

namespace lume::settings {

// Holds one constant table that ties each link of the settings bar to its page number, window and
// rights position, and answers lookups and rights questions from it. The lookups scan the table
// from the top and hand out pointers into it, or nullptr. Rights questions go from a window name
// to its links, from a link to a column and position, and from there to the operator's rights.
// Writers of a page enter through pageRefusal, which turns a denial into the text to show. Nothing
// changes after the tables are built, so the calls need no order.
const QList<PageLink>& pageLinks()
{
    // A row fills PageLink's fields by position, so a field added before the end of the struct
    // shifts the values of every row. Rows that stop at the related links leave ownWindow false;
    // only 公司信息 sets it. Where the rights column is empty, the position is 0 and is not read. The
    // position is no row index: 计价单位 stands before 物料设置 but has position 3 to its 2. When rows are
    // moved, each keeps its position, or the operators' stored rights would apply to other pages.
    static const QList<PageLink> links = {
        {QStringLiteral("Label1"), QStringLiteral("显示首页"), QStringLiteral("基础设置"), LinkShown::Shown, 1, QString(), QStringLiteral("Tflogo"), QString(), 0,
         QString(), {}},
        // The name, address and telephone receipts print: the home page's
        // button to them stays hidden, so the bar offers them, under the
        // settings program's own right.
        {QStringLiteral("LblGsxx"), QStringLiteral("公司信息"), QStringLiteral("基础设置"), LinkShown::Shown, 1, QStringLiteral("公司信息"), QStringLiteral("Tfgsxx"), QString(), 0,
         QString(), {}, true},
        {QStringLiteral("Label2"), QStringLiteral("付款方式"), QStringLiteral("基础设置"), LinkShown::Shown, 2, QStringLiteral("付款方式设置"), QStringLiteral("Tffkfs"), QStringLiteral("xtsz_jcsz"), 1,
         QStringLiteral("当前系统支持九种付款方式，已默认的付款方式有（现金、充值卡、代金券、银行卡、会员挂账、免单金额） 其它三个留给客户自己添加定义！"), {}},
        {QStringLiteral("Label4"), QStringLiteral("计价单位"), QStringLiteral("基础设置"), LinkShown::Shown, 4, QStringLiteral("计价单位"), QStringLiteral("TFjjdw"), QStringLiteral("xtsz_jcsz"), 3,
         QStringLiteral("计价单位主要用于采购物料时用于计量物料时使用的，每种物料可以设置三种计价单位(基本单位，大单位，小单位),方便采购和盘点时对物料进行计量。"), {}},
        {QStringLiteral("Label3"), QStringLiteral("物料设置"), QStringLiteral("基础设置"), LinkShown::Shown, 3, QStringLiteral("物料设置"), QStringLiteral("Tfwllx"), QStringLiteral("xtsz_jcsz"), 2,
         QStringLiteral("此处设置的物料是日常经营活动中要用到的各种原材料或内部消耗用品,如:做餐饮部要用到商品原料、餐具等易耗品,客房部用到的洗漱用品、床单被褥等可以做为物料采购入库，简单的话也就是一切外购物品都需要在此设置。"), {{QStringLiteral("计价单位"), QStringLiteral("TFjjdw")}}},
        {QStringLiteral("Label18"), QStringLiteral("员工设置"), QStringLiteral("基础设置"), LinkShown::Shown, 8, QStringLiteral("员工设置"), QStringLiteral("Tfyggl"), QStringLiteral("xtsz_jcsz"), 5,
         QStringLiteral("员工管理是餐饮企业内部管理的核心工作之一，所以对员工必要的分工进行正确的划分是对以后员工业绩考核的重要前提。也是为达到职责到人、提高员工工作积极性的重要保障。"), {{QStringLiteral("部门设置"), QStringLiteral("Tfbmsz")}}},
        {QStringLiteral("Label19"), QStringLiteral("仓库设置"), QStringLiteral("基础设置"), LinkShown::Shown, 9, QStringLiteral("仓库设置"), QStringLiteral("Tfck"), QStringLiteral("xtsz_jcsz"), 6,
         QStringLiteral("物料的进货，调拔，领用等日常活动都是建立在仓库管理之上的，不同的仓库可以存储不同的物料，不同的部门也可以有自己仓库，所以合理的进行仓库设置对日常物料库存管理起着关键的作用。"), {}},
        {QStringLiteral("Label17"), QStringLiteral("会员设置"), QStringLiteral("基础设置"), LinkShown::Shown, 10, QStringLiteral("会员相关设置"), QStringLiteral("TFhysz"), QStringLiteral("xtsz_jcsz"), 7,
         QStringLiteral("会员是企业的重要客源，也是在行业竟争中互相争夺的宝贵资源，如何留住更多的会员就需要在营销策略上下足功夫，在此可以对会员的相关优惠政策，积分，计费方式等进行设置。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}, {QStringLiteral("优惠方案"), QStringLiteral("Tfyhfa")}}},
        {QStringLiteral("Label21"), QStringLiteral("计时设置"), QStringLiteral("基础设置"), LinkShown::Shown, 11, QStringLiteral("计费方式"), QStringLiteral("Tfjffs"), QStringLiteral("xtsz_jcsz"), 8,
         QStringLiteral("如果您店内的消费有需要按时间计费的的项目(如：棋牌定包间费)，则可以在此设置符合您计费需求的计费方式,为客人加单按时间计费的项目后，会自动按您设置好的计费方式计费。"), {}},
        {QStringLiteral("Label9"), QStringLiteral("商品设置"), QStringLiteral("基础设置"), LinkShown::Shown, 13, QStringLiteral("商品设置"), QStringLiteral("Tfcpzl"), QStringLiteral("xtsz_jcsz"), 9,
         QStringLiteral("商品是酒店企业营销的主要内容，也可以理解成可供消费者消费的商品或服务，商品可做两级分类（如：大类［酒水类］和小类［红酒］）。如餐饮部的酒水菜品、又例如康乐中心的按摩、足疗等都属于商品设置的范围。"), {{QStringLiteral("计价单位"), QStringLiteral("TFjjdw")}}},
        {QStringLiteral("Label8"), QStringLiteral("出品部"), QStringLiteral("基础设置"), LinkShown::Shown, 7, QStringLiteral("出品部设置"), QStringLiteral("Tfcphc"), QStringLiteral("xtsz_jcsz"), 12,
         QStringLiteral("大中型酒店企业一般会设多个出品部，如餐饮部往往对不同的项目类划分到不同的后厨来制作，为了对各后厨进行成本控制和出品统计，就要知道哪商品分别是有哪个后厨制作的，同实现对不同后厨出品业绩进行统计。"), {}},
        {QStringLiteral("Label14"), QStringLiteral("出品方案"), QStringLiteral("基础设置"), LinkShown::Shown, 17, QStringLiteral("出品方案设置"), QStringLiteral("Tfzjcpfa"), QStringLiteral("xtsz_jcsz"), 13,
         QStringLiteral("出品方案的设置主要涉汲了出品部和仓库，您在使用本系统的过程中，最好为每一项目类型都设置相应的出品部，这将在营业分析中根据您在此的设置为您统计出不同后厨的销售情况和成本分析。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}, {QStringLiteral("出品部"), QStringLiteral("Tfcphc")}, {QStringLiteral("仓库设置"), QStringLiteral("Tfck")}}},
        {QStringLiteral("Label12"), QStringLiteral("优惠方案"), QStringLiteral("基础设置"), LinkShown::Shown, 16, QStringLiteral("优惠方案设置"), QStringLiteral("Tfyhfa"), QStringLiteral("xtsz_jcsz"), 14,
         QStringLiteral("餐饮娱乐业难免会经常定期或不定期的推出一些优惠措施，本软件结合行业特点，为您提供了强大的优惠设置功能。合理的优惠方案设置会为您迎来更多的回头客，让您在竟争中游刃有余。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}, {QStringLiteral("餐段设置"), QStringLiteral("Tfcdsz")}}},
        {QStringLiteral("Label31"), QStringLiteral("员工提成"), QStringLiteral("基础设置"), LinkShown::Shown, 25, QStringLiteral("员工提成设置"), QStringLiteral("Tfzjygtc"), QStringLiteral("xtsz_jcsz"), 15,
         QStringLiteral("员工提成方式是一种对员工的激励机制，运用的好坏直接影响员工的工作状态，在此您可以设置多种提成方案，以满足的不同的需求。"), {{QStringLiteral("员工设置"), QStringLiteral("Tfyggl")}, {QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}}},
        {QStringLiteral("Label22"), QStringLiteral("操作员设置"), QStringLiteral("基础设置"), LinkShown::Shown, 21, QStringLiteral("操作员设置"), QStringLiteral("Tfusers"), QStringLiteral("xtsz_jcsz"), 16,
         QStringLiteral("操作员是使用本系统最终对象，根据操作员的职责合理的分配相应的权限是保证系统安全运行的重要保障,在此提醒您对操作员权限组的设置要做的权责分明。什么岗位拥有什么样的权限，减少管理上的漏洞。"), {}},
        {QStringLiteral("Label10"), QStringLiteral("菜单设置"), QStringLiteral("基础设置"), LinkShown::Shown, 14, QStringLiteral("菜单设置"), QStringLiteral("Tfcpsz"), QStringLiteral("xtsz_jcsz"), 10,
         QStringLiteral("不同的消费区域可能会用到不同的菜单，不同的菜单可以是相同的商品不同的价格，也可以是不同的商品不同的价格。这种情况下您就需要设置多个不同的菜单。在进行餐台、客房、手牌设置时，可选择适用的菜单，前台操作员点单时相应的餐台、客房、手牌时会显示相应的菜单，方便分部门管理。"), {{QStringLiteral("优惠方案"), QStringLiteral("Tfyhfa")}}},
        {QStringLiteral("Label11"), QStringLiteral("特价设置"), QStringLiteral("基础设置"), LinkShown::Shown, 15, QStringLiteral("特价设置"), QStringLiteral("Tftjsz"), QStringLiteral("xtsz_jcsz"), 11,
         QStringLiteral("特价项目的设置是为了适应酒店业灵活多变的促销手段，您可以根据需要随时设置特价项目。特价项目支持普通特价和会员特价两种价格，也可以对不同的菜单设置不同的特价项目和特价价格。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}, {QStringLiteral("菜设置"), QStringLiteral("Tfcpsz")}}},
        {QStringLiteral("Label6"), QStringLiteral("服务费设置"), QStringLiteral("基础设置"), LinkShown::Shown, 5, QStringLiteral("服务费设置"), QStringLiteral("Tffwfsz"), QStringLiteral("xtsz_jcsz"), 4,
         QStringLiteral("服务费的设置是按台位、按就餐人数或按消费金额计算得出的对客人收取的额外的费用。服务费的收取应当以体现出餐饮企业高端的服务质量为目的。"), {}},
        {QStringLiteral("Label7"), QStringLiteral("部门设置"), QStringLiteral("基础设置"), LinkShown::Hidden, 6, QStringLiteral("部门设置"), QStringLiteral("Tfbmsz"), QString(), 0,
         QStringLiteral("在\"营业点\"设置时需要用到部门，部门的划分主要用于对员工的分类管理和对各部门业绩情况的统计等。能体现出大中型餐饮企业内部管理的规范化。"), {}},
        {QStringLiteral("Label5"), QStringLiteral("餐段设置"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 12, QStringLiteral("餐段设置"), QStringLiteral("Tfcdsz"), QStringLiteral("xtsz_cysz"), 1,
         QStringLiteral("合理的设置餐段也能为制定营销策略提供便利，比如在设置优惠方案时可针对某一餐段生效，宾客预定时可以直接选择相应餐段。同时企业还原剂可以按餐段统计经营情况并进行营业分析。"), {}},
        {QStringLiteral("Label20"), QStringLiteral("餐台设置"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 18, QStringLiteral("餐台设置"), QStringLiteral("Tfctsz"), QStringLiteral("xtsz_cysz"), 2,
         QStringLiteral("在此您可以根据实际情况设置餐区，餐台类型和餐台，不同的餐台类型可以使用不同的菜单，不同的营业点可以设置看到属于自已餐区的餐台，可对不同的餐台设置不同的最低消费和服务费。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}, {QStringLiteral("菜单设置"), QStringLiteral("Tfcpsz")}, {QStringLiteral("服务费设置"), QStringLiteral("Tffwfsz")}}},
        {QStringLiteral("Label15"), QStringLiteral("做法要求"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 19, QStringLiteral("烹饪要求设置"), QStringLiteral("Tfzfyq"), QStringLiteral("xtsz_cysz"), 3,
         QStringLiteral("烹饪要求是用来设置客人在点菜时对烹饪菜品的不同要求，比如有的客人忌葱，姜，蒜。有的客人则对口味有特殊要求等等。在此进行合理的设置后，在客人点餐时就会很方便的记入电子账单通过小票打印到后厨。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}}},
        {QStringLiteral("Label40"), QStringLiteral("退菜原因"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 22, QStringLiteral("退菜原因"), QStringLiteral("Tfcytdyy"), QStringLiteral("xtsz_cysz"), 4,
         QStringLiteral("退菜原因用来记录客人退菜的情况，根据这些信息可以责任到人，提高整体服务质量。"), {}},
        {QStringLiteral("Label16"), QStringLiteral("营业点设置"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 20, QStringLiteral("营业点设置"), QStringLiteral("Tfyyd"), QStringLiteral("xtsz_cysz"), 5,
         QStringLiteral("工作站点是要求必须设置的内容，他所括了相关的所属部门，出品方案等重要信息，正确的进行营业点设置是将来准确生成营业报表的前提。"), {{QStringLiteral("部门设置"), QStringLiteral("Tfbmsz")}, {QStringLiteral("出品方案"), QStringLiteral("Tfcpfa")}}},
        {QStringLiteral("LblCyDcbSz"), QStringLiteral("点菜宝设置"), QStringLiteral("餐饮设置"), LinkShown::GroupHidden, 81, QStringLiteral("餐饮点菜宝设置"), QStringLiteral("TFcyDcbSet"), QString(), 0,
         QStringLiteral("手持点菜宝设置，主要用于实现无线点菜的用户需求。"), {{QStringLiteral("营业点设置"), QStringLiteral("Tfyyd")}}},
        {QStringLiteral("Label29"), QStringLiteral("硬件连接"), QStringLiteral("餐饮设置"), LinkShown::Hidden, 23, QStringLiteral("餐饮外接设备设置"), QStringLiteral("Tfcywjsb"), QString(), 0,
         QStringLiteral("设置餐饮软件用到的会员读卡器、来电显示设备、无线点菜系统等外接硬件设备。"), {}},
        {QStringLiteral("Label28"), QStringLiteral("系统设置"), QStringLiteral("餐饮设置"), LinkShown::Hidden, 24, QStringLiteral("餐饮系统设置"), QStringLiteral("Tfcyxtsz"), QString(), 0,
         QStringLiteral("这里设置一些系统使用参数，如台换台、点单加单、结账反结账等相关参数设置。"), {}},
        {QStringLiteral("Label41"), QStringLiteral("连锁设置"), QStringLiteral("餐饮设置"), LinkShown::Hidden, 85, QStringLiteral("餐饮连锁设置"), QStringLiteral("TFLsSet"), QString(), 0,
         QString(), {}},
        {QStringLiteral("Label35"), QStringLiteral("班次设置"), QStringLiteral("客房设置"), LinkShown::Shown, 201, QStringLiteral("班次设置"), QStringLiteral("Tfbckf"), QStringLiteral("xtsz_kfsz"), 1,
         QStringLiteral("在此设置酒店前厅当班的时间段，用于按班次统计收入情况。"), {}},
        {QStringLiteral("Label36"), QStringLiteral("客房设置"), QStringLiteral("客房设置"), LinkShown::Shown, 202, QStringLiteral("客房设置"), QStringLiteral("Tfkfsz"), QStringLiteral("xtsz_kfsz"), 2,
         QStringLiteral("在此您可以根据实际情况设置客房区域，客房类型和客房，不同的客房类型可以使用不同的菜单，不同的营业点可以设置看到属于自已客房区域的客房。"), {}},
        {QStringLiteral("Label25"), QStringLiteral("证件类型"), QStringLiteral("客房设置"), LinkShown::Shown, 203, QStringLiteral("证件类型设置"), QStringLiteral("Tfzjsz"), QStringLiteral("xtsz_kfsz"), 3,
         QStringLiteral("客人入住时需要登记客人的证件类型和证件号码，在设置一些常用的证件类型，在开房时就可以直接选择。"), {}},
        {QStringLiteral("Label23"), QStringLiteral("换房理由"), QStringLiteral("客房设置"), LinkShown::Shown, 204, QStringLiteral("换房理由设置"), QStringLiteral("Tfhflysz"), QStringLiteral("xtsz_kfsz"), 4,
         QStringLiteral("客人入住后，如果觉得对现住房间不满意，需要调换的，可以填写一些换房理由，也有利从此收集到一些改进建义和意见。"), {}},
        {QStringLiteral("Label24"), QStringLiteral("客人来源"), QStringLiteral("客房设置"), LinkShown::Shown, 205, QStringLiteral("客户来源设置"), QStringLiteral("Tfkysz"), QStringLiteral("xtsz_kfsz"), 5,
         QStringLiteral("客人入住统计时，如果能按客人的来源进行统计，则对制定营销策略提供了有利的信息,在此设置客户来源，在入住登记时就可以直接选择。"), {}},
        {QStringLiteral("Label34"), QStringLiteral("营业点设置"), QStringLiteral("客房设置"), LinkShown::Shown, 208, QStringLiteral("营业点设置"), QStringLiteral("Tfyydkf"), QStringLiteral("xtsz_kfsz"), 6,
         QStringLiteral("工作站点是要求必须设置的内容，他所括了相关的所属部门，出品方案等重要信息，正确的进行营业点设置是将来准确生成营业报表的前提。"), {{QStringLiteral("部门设置"), QStringLiteral("Tfbmsz")}, {QStringLiteral("出品方案"), QStringLiteral("Tfcpfa")}}},
        {QStringLiteral("LblKfDcbSz"), QStringLiteral("点单机设置"), QStringLiteral("客房设置"), LinkShown::Shown, 82, QStringLiteral("客房点单机设置"), QStringLiteral("TFcyDcbSet"), QString(), 0,
         QStringLiteral("手持点单机设置，主要用于实现无线点单的用户需求。"), {{QStringLiteral("营业点设置"), QStringLiteral("Tfyydkf")}}},
        // The desk attaches cooking requests to room orders; the catering
        // group is not offered, so the rooms group reaches them too, under
        // the same right.
        {QStringLiteral("LblKfZfyq"), QStringLiteral("做法要求"), QStringLiteral("客房设置"), LinkShown::Shown, 19, QStringLiteral("烹饪要求设置"), QStringLiteral("Tfzfyq"), QStringLiteral("xtsz_cysz"), 3,
         QStringLiteral("烹饪要求是用来设置客人在点菜时对烹饪菜品的不同要求，比如有的客人忌葱，姜，蒜。有的客人则对口味有特殊要求等等。在此进行合理的设置后，在客人点餐时就会很方便的记入电子账单通过小票打印到后厨。"), {{QStringLiteral("商品设置"), QStringLiteral("Tfcpzl")}}},
        {QStringLiteral("Label26"), QStringLiteral("硬件连接"), QStringLiteral("客房设置"), LinkShown::Shown, 206, QStringLiteral("客房外接设备设置"), QStringLiteral("Tfkfwjsb"), QString(), 0,
         QStringLiteral("设置客房软件用到的会员读卡器、门禁系统、电话计费系统、来电显示设备、二代身份证阅读器等外接硬件设备。"), {}},
        {QStringLiteral("Label27"), QStringLiteral("系统设置"), QStringLiteral("客房设置"), LinkShown::Shown, 207, QStringLiteral("客房系统设置"), QStringLiteral("Tfkfxtsz"), QString(), 0,
         QStringLiteral("这里设置一些系统使用参数，如开房换房、点单加单、结账反结账等相关参数设置。"), {}},
        {QStringLiteral("Label42"), QStringLiteral("连锁设置"), QStringLiteral("客房设置"), LinkShown::Shown, 85, QStringLiteral("客房连锁设置"), QStringLiteral("TFLsSet"), QString(), 0,
         QString(), {}},
        {QStringLiteral("Label37"), QStringLiteral("班次设置"), QStringLiteral("康乐设置"), LinkShown::GroupHidden, 301, QStringLiteral("班次设置"), QStringLiteral("Tfbcxy"), QStringLiteral("xtsz_xysz"), 1,
         QStringLiteral("在此设置康乐前厅当班的时间段，用于按班次统计收入情况。"), {}},
        {QStringLiteral("Label38"), QStringLiteral("手牌设置"), QStringLiteral("康乐设置"), LinkShown::GroupHidden, 302, QStringLiteral("手牌设置"), QStringLiteral("Tfspsz"), QStringLiteral("xtsz_xysz"), 2,
         QStringLiteral("在此您可以根据实际情况设置手牌区域，手牌类型和手牌，不同的手牌类型可以使用不同的菜单，不同的营业点可以设置看到属于自已手牌区域的手牌。"), {}},
        {QStringLiteral("Label30"), QStringLiteral("退单原因"), QStringLiteral("康乐设置"), LinkShown::GroupHidden, 303, QStringLiteral("退单原因"), QStringLiteral("Tfxytdyy"), QStringLiteral("xtsz_xysz"), 3,
         QStringLiteral("客人入住后，如果觉得对现住消费的项目不满意，需要退掉的的，可以填写一些退单原因，也有利从此收集到一些改进建义和意见。"), {}},
        {QStringLiteral("Label39"), QStringLiteral("营业点设置"), QStringLiteral("康乐设置"), LinkShown::GroupHidden, 306, QStringLiteral("营业点设置"), QStringLiteral("Tfyydxy"), QStringLiteral("xtsz_xysz"), 4,
         QStringLiteral("工作站点是要求必须设置的内容，他所括了相关的所属部门，出品方案等重要信息，正确的进行营业点设置是将来准确生成营业报表的前提。"), {{QStringLiteral("部门设置"), QStringLiteral("Tfbmsz")}, {QStringLiteral("出品方案"), QStringLiteral("Tfcpfa")}}},
        {QStringLiteral("LblXyDcbSz"), QStringLiteral("点单机设置"), QStringLiteral("康乐设置"), LinkShown::GroupHidden, 83, QStringLiteral("康乐点单机设置"), QStringLiteral("TFcyDcbSet"), QString(), 0,
         QStringLiteral("手持点单机设置，主要用于实现无线点单的用户需求。"), {{QStringLiteral("营业点设置"), QStringLiteral("Tfyydxy")}}},
        {QStringLiteral("Label32"), QStringLiteral("硬件连接"), QStringLiteral("康乐设置"), LinkShown::Hidden, 304, QStringLiteral("洗浴外接设备设置"), QStringLiteral("Tfxywjsb"), QString(), 0,
         QStringLiteral("设置康乐软件用到的会员读卡器、柜锁系统等外接硬件设备。"), {}},
        {QStringLiteral("Label33"), QStringLiteral("系统设置"), QStringLiteral("康乐设置"), LinkShown::Hidden, 305, QStringLiteral("洗浴系统设置"), QStringLiteral("Tfxyxtsz"), QString(), 0,
         QStringLiteral("这里设置一些系统使用参数，如开房换房、点单加单、结账反结账等相关参数设置。"), {}},
        {QStringLiteral("Label43"), QStringLiteral("连锁设置"), QStringLiteral("康乐设置"), LinkShown::Hidden, 85, QStringLiteral("康乐连锁设置"), QStringLiteral("TFLsSet"), QString(), 0,
         QString(), {}},
    };
    return links;
}

// Lists all four groups, also 餐饮设置 and 康乐设置, which have no link marked Shown; a caller that wants
// only visible groups has to look at the links' shown values. The captions must stay letter for
// letter the same as the group texts in pageLinks, since a row spelled otherwise would belong to
// none of them.
const QList<QString>& pageGroups()
{
    static const QList<QString> groups = {QStringLiteral("基础设置"), QStringLiteral("餐饮设置"),
                                          QStringLiteral("客房设置"), QStringLiteral("康乐设置")};
    return groups;
}

// Stops at the first match in table order, which matters because page numbers repeat. Page 1
// belongs to Label1 and LblGsxx and gives Label1; page 19 gives Label15, not LblKfZfyq; page 85
// gives Label41 with the catering title, though Label42 and Label43 have that number too. Moving
// rows can therefore change the answer. A caller that means one particular link of a repeated page
// needs pageLinkNamed.
const PageLink* pageLink(int page)
{
    // The loop variable has to stay a reference: its address is returned and remains valid because
    // the table is static and constant. The address of a copy would dangle as soon as the function
    // returns.
    for (const PageLink& l : pageLinks())
        if (l.page == page) return &l;
    // No row has page 0, the field's default, so 0 ends here just like an unknown number.
    return nullptr;
}

// Tells apart links that share a page number or a window, because link names do not repeat in the
// table: LblCyDcbSz, LblKfDcbSz and LblXyDcbSz open the same window as pages 81, 82 and 83. A new
// row needs a name of its own, or only the earlier one is found. The comparison heeds case, and an
// empty or unknown name gives nullptr.
const PageLink* pageLinkNamed(const QString& link)
{
    for (const PageLink& l : pageLinks())
        if (l.link == link) return &l;
    return nullptr;
}

// Answers for the link's own position only. A link without a rights column passes for every
// account, even one without the settings module, so a decision to open a page or to write goes
// through linkOpens instead. Whether the link is shown plays no part.
bool linkGranted(const PageLink& link, const OperatorAccount& account)
{
    if (link.rightsColumn.isEmpty()) return true;
    // For 物料设置 this takes the account's rights under xtsz_jcsz and tests position 2; for 计价单位, the
    // same rights at position 3.
    return rightGranted(account.rights(link.rightsColumn), link.rightsPosition);
}

// Differs from linkGranted only for links without a rights column: 公司信息 needs position 1 of
// account.modules here, where linkGranted passes anyone. For a link with a column, the module
// rights are not looked at. Clearing a row's column therefore moves its page from a right of its
// own to the program's right.
bool linkOpens(const PageLink& link, const OperatorAccount& account)
{
    // A page without a position of its own is the settings program's:
    // its right is the program's, which the login asked for.
    return link.rightsColumn.isEmpty() ? rightGranted(account.modules, kSettingsModulePosition)
                                       : linkGranted(link, account);
}

// Tries the links to the window until one opens, since a window may have several: Label15 and
// LblKfZfyq both lead to Tfzfyq. One is enough, so a second link under another column widens the
// circle of operators who may change the page. Hidden links count as well: the only row for Tfbmsz
// is the hidden Label7, and that row decides when the window is opened as a related link of 员工设置.
// The related lists themselves are not searched.
bool pageGranted(const QString& window, const OperatorAccount& account)
{
    for (const PageLink& l : pageLinks()) {
        // The window name is compared with case, and the table mixes Tf and TF: Tfjjdw would not
        // match TFjjdw. Asking linkOpens rather than linkGranted keeps a window without a rights
        // column from being open to every account.
        if (l.window == window && linkOpens(l, account)) return true;
    }
    // Reached for a window that no row names as well as for one whose links are all refused, so a
    // new page refuses every change until it has a row in the table.
    return false;
}

// Gives pageGranted's answer in the form a writer needs: an empty text means go on, any other is
// to be shown and the write dropped. An unlisted or misspelt window gets the same text as a
// missing right, so the text alone does not tell the two apart.
QString pageRefusal(const QString& window, const OperatorAccount& account)
{
    return pageGranted(window, account) ? QString() : kNoPageRight;
}

} // namespace lume::settings
