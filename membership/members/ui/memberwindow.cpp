// The member management window.
#include "membership/members/ui/memberwindow.h"

#include <QHash>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/listplace.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberlists.h"
#include "membership/members/memberrecord.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/grouptextwindow.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberlistview.h"

namespace lume::membership {

namespace {

} // namespace

// Builds the whole window in an order the later steps rely on: the member page and its grid, then
// the levels, then the other pages, then the connections, and last the first search. Every list
// command works on m_members, which the grid, the footer and the balance list share, so a search,
// a level click or a refresh changes all of them at once. Commands read the current member through
// currentRow() or currentNumber() and, once something is stored, read the list again by refresh().
// F5, another page or the window coming to the front rereads what is already listed without
// choosing a new list.
MemberWindow::MemberWindow(const MemberSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_members(memberColumns())
{
    setObjectName(QStringLiteral("TFhygl"));
    setWindowTitle(QStringLiteral("会员资料管理"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    auto* page = new QWidget(m_pages);
    m_tree = new QTreeWidget(page);
    m_tree->setObjectName(QStringLiteral("trv"));
    m_tree->setMaximumWidth(180);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("ebh"));
    m_search->setPlaceholderText(QStringLiteral("请输入会员编号、姓名、简拼 [F3]"));
    m_exact = new QCheckBox(QStringLiteral("精确查询"), page);
    m_exact->setObjectName(QStringLiteral("checkjq"));
    auto* find = namedButton("butss", QStringLiteral("查询"), page);
    auto* advanced = namedButton("butgjcx", QStringLiteral("高级查询 "), page);
    m_add = namedButton("butadd", QStringLiteral("添加"), page);
    m_modify = namedButton("butedit", QStringLiteral("修改"), page);
    m_delete = namedButton("butdel", QStringLiteral("删除"), page);
    m_loss = namedButton("butgs", QStringLiteral("挂失"), page);
    m_clearPassword = namedButton("butzkmm", QStringLiteral("置空密码"), page);
    auto* print = namedButton("butprint", QStringLiteral("打印"), page);
    m_topUp = namedButton("butcz", QStringLiteral("充值"), page);
    m_renew = namedButton("butjcxf", QStringLiteral("计次续费"), page);
    m_password = namedButton("butmm", QStringLiteral("修改密码"), page);
    m_transfer = namedButton("butzz", QStringLiteral("转账"), page);
    m_cardChange = namedButton("buthk", QStringLiteral("换卡"), page);
    // The list only serves the layout below: its first four buttons go before the loss button and
    // its fifth, the card change, after it. A button put in between shifts the indexes used there.
    const QList<QPushButton*> later = {m_topUp, m_renew, m_password, m_transfer, m_cardChange};
    m_grid = memberGrid(m_members, page);
    m_grid->setObjectName(QStringLiteral("gridhy"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_exact);
    searchRow->addWidget(find);
    searchRow->addWidget(advanced);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_modify, m_delete}) commands->addWidget(b);
    auto* exportButton = namedButton("butexport", QStringLiteral("导出"), page);
    commands->addWidget(print);
    commands->addWidget(exportButton);
    for (int i = 0; i <= 3; ++i) commands->addWidget(later.at(i));
    commands->addWidget(m_loss);
    commands->addWidget(later.at(4));
    commands->addWidget(m_clearPassword);
    auto* groupText = namedButton("butqfdx", QStringLiteral("群发短信"), page);
    commands->addWidget(groupText);
    commands->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(commands);
    right->addLayout(searchRow);
    right->addWidget(m_grid);
    right->addWidget(memberFooter(m_members, page));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(m_tree);
    pageLayout->addLayout(right);
    m_pages->addTab(page, QStringLiteral("会员资料维护"));

    // The levels are read before buildRecordPages(), which fills the level box of the count page
    // from m_levels. A failed read is reported and the window still opens, with no levels in the
    // box or the tree.
    try {
        m_levels = memberLevels(session.local);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
    // Has to come before the header clicks and the rights are set up: m_balanceList is null until
    // this call and stays null when the operator lacks its right.
    buildRecordPages();
    (new QVBoxLayout(this))->addWidget(m_pages);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportMembers(); });
    // The report's cname arrives in single quotes, so operator code 01 is passed as '01'. The
    // lambda reads m_reportShower at the click, so one set after construction is used too.
    connect(print, &QPushButton::clicked, this, [this] {
        printMembers(this, MemberReport::List, m_members, u'\'' + m_session.operatorCode + u'\'', m_reportShower);
    });
    sortOnHeaderClicks(m_grid, m_members);
    // The balance grid is tied to m_members as well, so a header click there also reorders the
    // member page.
    if (m_balanceList) sortOnHeaderClicks(m_balanceList->grid(), m_members);

    connect(find, &QPushButton::clicked, this, &MemberWindow::search);
    connect(m_search, &QLineEdit::returnPressed, this, &MemberWindow::search);
    connect(advanced, &QPushButton::clicked, this, &MemberWindow::openAdvancedQuery);
    connect(m_add, &QPushButton::clicked, this, &MemberWindow::addMember);
    connect(m_modify, &QPushButton::clicked, this, &MemberWindow::modifyMember);
    connect(m_delete, &QPushButton::clicked, this, &MemberWindow::deleteMember);
    connect(m_loss, &QPushButton::clicked, this, &MemberWindow::toggleLoss);
    connect(m_clearPassword, &QPushButton::clicked, this, &MemberWindow::clearPassword);
    connect(m_topUp, &QPushButton::clicked, this, &MemberWindow::topUp);
    connect(m_renew, &QPushButton::clicked, this, &MemberWindow::renewCountCard);
    connect(m_password, &QPushButton::clicked, this, &MemberWindow::changePassword);
    connect(m_transfer, &QPushButton::clicked, this, &MemberWindow::transfer);
    connect(m_cardChange, &QPushButton::clicked, this, &MemberWindow::changeCard);
    connect(groupText, &QPushButton::clicked, this, &MemberWindow::openGroupText);
    // The grid's menu offers the commands whose buttons are enabled.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QPushButton* b : {m_add, m_modify, m_delete, m_loss}) {
        auto* action = new QAction(b->text(), m_grid);
        action->setObjectName(b->objectName() + QStringLiteral("Menu"));
        action->setVisible(b->isEnabled());
        connect(action, &QAction::triggered, b, &QPushButton::click);
        m_grid->addAction(action);
    }
    // A double click goes round the button, so the button's state is asked here; the click has
    // already made its row the current one.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_modify->isEnabled()) modifyMember();
    });
    // Only the level items have a parent. A click on the root therefore passes an empty string, a
    // click on a child the level name it shows.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showLevel(item && item->parent() ? item->text(0) : QString());
    });
    // Both signals are needed: a selection model drops its current index silently when its model
    // is reset, so without the first connection the loss button would keep the caption of a member
    // no longer current.
    connect(&m_members, &QAbstractItemModel::modelReset, this, &MemberWindow::followState);
    // The selection model belongs to the model the grid has now. Giving the grid another model
    // later would replace it and leave this connection on the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MemberWindow::followState);

    applyRights();
    fillLevelTree(m_tree, m_levels);
    // Runs last, so that the rows it brings already reach followState() and the first row can be
    // selected.
    search();
}

namespace {

// Turns a compact table of field, caption and format into column specs. Captions go through
// fromUtf8 because they hold Chinese text; field names are plain ASCII, for which fromLatin1 is
// enough.
QList<ColumnSpec> columnsOf(std::initializer_list<std::tuple<const char*, const char*, ColumnFormat>> list)
{
    QList<ColumnSpec> out;
    for (const auto& [field, caption, format] : list)
        out << ColumnSpec{QString::fromLatin1(field), QString::fromUtf8(caption), format};
    return out;
}

// Short names that keep the column tables below to a few lines; they are visible in this source
// file only.
constexpr ColumnFormat T = ColumnFormat::Text, A = ColumnFormat::AmountOrZero, D = ColumnFormat::DateTime,
                       Q = ColumnFormat::Quantity, Day = ColumnFormat::Date;

} // namespace

// Adds the pages after the member list. Top-ups, transfers, card changes and the balance list are
// made only when their right is granted, and their pointers stay null otherwise, so code that
// walks the pages must test them. The count and bill pages are always made. Runs once, from the
// constructor, after m_levels has been read.
void MemberWindow::buildRecordPages()
{
    const MemberSession& s = m_session;
    if (s.granted(right::TopUpList)) {
        m_topUps = new RecordPage(s,
                                  columnsOf({{"hycz_bh", "会员编号", T}, {"hycz_xm", "会员姓名", T}, {"hycz_jb", "会员级别", T},
                                             {"hycz_czje", "充值金额", A}, {"hycz_ssje", "实收金额", A},
                                             {"hycz_yhje", "优惠金额", A}, {"hycz_fkfs", "付款方式", T},
                                             {"hycz_date", "充值时间", D}, {"hycz_name", "收款人", T}}),
                                  QStringLiteral("会员充值记录.xls"), {QStringLiteral("date1"), QStringLiteral("date2")}, m_pages);
        m_topUps->setObjectName(QStringLiteral("pageTopUps"));
        // The query is built when the page asks for it, from the text and dates in its fields at
        // that moment. The page pointer is captured by value, so the lambda does not depend on the
        // local scope.
        m_topUps->setQuery([p = m_topUps] { return topUpSearch(p->searchBox()->text(), p->from(), p->to()); });
        m_pages->addTab(m_topUps, QStringLiteral("会员充值查询"));
    }
    if (s.granted(right::TransferList)) {
        m_transfers = new RecordPage(
            s,
            columnsOf({{"hyzz_zzfs", "转账类型", T}, {"hyzz_zzbh", "转出会员编号", T}, {"hyzz_zzname", "转出会员姓名", T},
                       {"hyzz_bzzbh", "转入会员编号", T}, {"hyzz_bzzname", "转入会员姓名", T}, {"hyzz_je", "转账金额", A},
                       {"hyzz_rq", "转账时间", D}, {"hyzz_jsr", "经手人", T}}),
            QStringLiteral("会员转账记录.xls"), {QStringLiteral("date3"), QStringLiteral("date4")}, m_pages);
        m_transfers->setObjectName(QStringLiteral("pageTransfers"));
        m_transfers->setQuery([p = m_transfers] { return transferSearch(p->searchBox()->text(), p->from(), p->to()); });
        m_pages->addTab(m_transfers, QStringLiteral("会员转账查询"));
    }
    if (s.granted(right::CardChangeList)) {
        m_cardChanges = new RecordPage(
            s,
            columnsOf({{"hyhk_newbh", "新卡会员编号", T}, {"hyhk_oldbh", "旧卡会员编号", T}, {"hyhk_name", "会员姓名", T},
                       {"hyhk_kye", "换卡时卡内余额", A}, {"hyhk_kjf", "换卡时卡内积分", A},
                       {"hyhk_xfcs", "换卡时消费次数", T}, {"hyhk_date", "换卡时间", D}, {"hyzz_jsr", "经手人", T}}),
            QStringLiteral("会员换卡记录.xls"), {QStringLiteral("date5"), QStringLiteral("date6")}, m_pages);
        m_cardChanges->setObjectName(QStringLiteral("pageCardChanges"));
        m_cardChanges->setQuery(
            [p = m_cardChanges] { return cardChangeSearch(p->searchBox()->text(), p->from(), p->to()); });
        m_pages->addTab(m_cardChanges, QStringLiteral("会员换卡查询"));
    }
    if (s.granted(right::BalanceList)) {
        // This page gets m_members itself instead of rows of its own, which is why it is not a
        // RecordPage and is handled separately wherever the pages are walked.
        m_balanceList = new BalanceList(s, m_members, m_pages);
        m_balanceList->setAdvancedQuery([this] { openAdvancedQuery(); });
        m_pages->addTab(m_balanceList, QStringLiteral("余额一览表"));
    }
    // No date names are passed, and the query below uses neither from() nor to(): it filters by
    // level, search text and item name only.
    m_counts = new RecordPage(s,
                              columnsOf({{"hy_jb", "会员卡类型", T}, {"hy_bh", "会员编号", T}, {"hy_mc", "会员姓名", T},
                                         {"hyjcmx_xmmc", "消费项目", T}, {"hyjcmx_YNcx", "是否限次", T},
                                         {"hyjcmx_total", "当前可刷卡次数", Q}, {"hyjcmx_bcrq", "不限次到期日", Day},
                                         {"hyjcmx_bccs", "最后一次充值次数", Q}}),
                              QStringLiteral("会员计次余额.xls"), {}, m_pages);
    m_counts->setObjectName(QStringLiteral("pageCounts"));
    m_countLevel = new QComboBox(m_counts);
    m_countLevel->setObjectName(QStringLiteral("cjb"));
    // The fixed first entry shifts the levels by one: entry k of the box is m_levels.at(k - 1).
    // rereadLevels() rebuilds the box the same way, and the two must stay in step.
    m_countLevel->addItem(QStringLiteral("所有类型"));
    for (const Level& l : m_levels) m_countLevel->addItem(l.name);
    m_countItem = new QLineEdit(m_counts);
    m_countItem->setObjectName(QStringLiteral("exmmc"));
    m_counts->controls()->addWidget(new QLabel(QStringLiteral("会员类型："), m_counts));
    m_counts->controls()->addWidget(m_countLevel);
    m_counts->controls()->addWidget(new QLabel(QStringLiteral("商品名称："), m_counts));
    m_counts->controls()->addWidget(m_countItem);
    m_counts->setQuery([this] {
        // With three levels, entry 2 gives the code of m_levels.at(1). Entry 0, and -1 for a box
        // without a choice, give an empty code, which stands for all types. The upper bound guards
        // the access to m_levels.
        const int k = m_countLevel->currentIndex();
        const QString level = k >= 1 && k <= m_levels.size() ? m_levels.at(k - 1).code : QString();
        return membership::countBalances(level, m_counts->searchBox()->text(), m_countItem->text());
    });
    // count cards stay with each branch: a chain's members have none here
    m_pages->setTabVisible(m_pages->addTab(m_counts, QStringLiteral("会员计次余额")), !s.chain.on());

    m_bills = new RecordPage(
        s,
        columnsOf({{"zdjl_zdh", "账单号", T}, {"hy_bh", "会员编号", T}, {"hy_mc", "会员姓名", T}, {"hy_sj", "手机", T},
                   {"zdjl_ctbh", "手牌号", T}, {"zdjl_rs", "人数", T}, {"zdjl_yhfa", "优惠方案", T},
                   {"zdjl_xfje", "消费金额", A}, {"zdjl_ssje", "实收金额", A}, {"zdjl_Allyhje", "优惠金额", A},
                   {"zdjl_qkje", "欠款金额", A}, {"zdjl_czy", "收银员", T}, {"zdjl_jdsj", "进店时间", D},
                   {"zdjl_ldsj", "结算时间", D}, {"zdjl_jzbz", "备注", T}}),
        QStringLiteral("会员消费记录.xls"), {QStringLiteral("date7"), QStringLiteral("date8")}, m_pages);
    m_bills->setObjectName(QStringLiteral("pageBills"));
    m_mobileOnly = new QCheckBox(QStringLiteral("仅按手机号查询"), m_bills);
    m_mobileOnly->setObjectName(QStringLiteral("check_sj"));
    m_bills->controls()->addWidget(m_mobileOnly);
    // Captures the window, not just the page, because it also needs the session's bill table and
    // the mobile-only box; both are read each time the query is built.
    m_bills->setQuery([this] {
        return memberBills(m_session.line.billTable, m_bills->searchBox()->text(), m_mobileOnly->isChecked(),
                           m_bills->from(), m_bills->to());
    });
    // The lines under the bills have a model of their own, filled by showBillLines() when a bill
    // is clicked.
    m_billLines.setColumns(columnsOf({{"Xfxx_xmbh", "商品编码", T}, {"Xfxx_xmmc", "商品名称", T},
                                      {"Xfxx_xmdj", "单价", A}, {"Xfxx_xfsl", "数量", Q}, {"Xfxx_dzbl", "打折比例", T},
                                      {"Xfxx_xfje", "消费金额", A}, {"Xfxx_jsbh", "技师", T},
                                      {"Xfxx_dctime", "消费时间", D}}));
    auto* lines = new QTableView(m_bills);
    lines->setObjectName(QStringLiteral("gridxfmx"));
    lines->setModel(&m_billLines);
    m_bills->layout()->addWidget(lines);
    connect(m_bills->grid(), &QTableView::clicked, this, [this](const QModelIndex& i) { showBillLines(i.row()); });
    m_pages->addTab(m_bills, QStringLiteral("会员消费记录"));

    // One loop for granted and missing pages alike: a page without its right is null and skipped.
    // m_billLines is not among them, so its header does not sort.
    for (RecordPage* p : {m_topUps, m_transfers, m_cardChanges, m_counts, m_bills})
        if (p) sortOnHeaderClicks(p->grid(), p->rows());
    // Connected after the pages have been added, so adding them does not set off a reread. A
    // missing balance list cannot match here, since the current widget is not null while there are
    // tabs.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        rereadListed();
        if (auto* p = qobject_cast<RecordPage*>(m_pages->currentWidget())) p->searchBox()->setFocus();
        else if (m_pages->currentWidget() == m_balanceList) m_balanceList->searchBox()->setFocus();
        else m_search->setFocus();
    });
}

// Loads the lines of one bill by the bill number in the clicked row. The range test is needed
// because the method is public and can be called with any row; such a call leaves the lines shown
// as they are.
void MemberWindow::showBillLines(int row)
{
    if (row < 0 || row >= m_bills->rows().rowCount()) return;
    try {
        // The qualified name is required: inside the class, plain billLines finds the member
        // accessor and hides the free function. The same holds for countBalances, deleteMember,
        // toggleLoss and clearPassword.
        m_billLines.setRows(membership::billLines(m_session.line.settledLineTable,
                                      m_bills->rows().rows().text(row, QStringLiteral("zdjl_zdh")))
                                .run(m_session.db));
    } catch (const std::exception& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

QString MemberWindow::exportMembers()
{
    return exportGrid(this, m_grid, m_members, QStringLiteral("会员资料.xls"), m_exportChooser);
}

// Hands the same chooser to the member list and to each page that exists, so one call covers all
// the exports of the window.
void MemberWindow::setExportChooser(ExportChooser chooser)
{
    m_exportChooser = chooser;
    if (m_balanceList) m_balanceList->setExportChooser(chooser);
    for (RecordPage* p : {m_topUps, m_transfers, m_cardChanges, m_counts, m_bills})
        if (p) p->setExportChooser(chooser);
}

// Kept here for the member list's print button and passed on to the balance list, which prints by
// itself.
void MemberWindow::setReportShower(ReportShower shower)
{
    m_reportShower = shower;
    if (m_balanceList) m_balanceList->setReportShower(shower);
}

// Holds the model by reference inside the connection, so the model has to live as long as the grid
// can be clicked. The window is the receiver because the sort direction is its own state.
void MemberWindow::sortOnHeaderClicks(QTableView* grid, RowsModel& model)
{
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, &model](int column) { sortBy(model, column); });
}

// The direction belongs to the window, not to a grid or column. m_descending starts as true: the
// first click anywhere sorts descending, the next ascending, even on another column or page. A
// column out of range returns before the flag is turned, so it does not use up a direction.
void MemberWindow::sortBy(RowsModel& model, int column)
{
    if (column < 0 || column >= model.columnCount()) return;
    const bool descending = m_descending;
    m_descending = !m_descending;
    model.sortRows(column, descending);
}

// Sets each command button from the operator's rights. Renewing a count card has no right of its
// own and follows the top-up right. addMember() and modifyMember() test their right again, since
// they can be called without the button.
void MemberWindow::applyRights()
{
    m_add->setEnabled(m_session.granted(right::Add));
    m_modify->setEnabled(m_session.granted(right::Modify));
    m_delete->setEnabled(m_session.granted(right::Delete));
    m_loss->setEnabled(m_session.granted(right::Loss));
    // Clearing a password is the password right's too.
    m_clearPassword->setEnabled(m_session.granted(right::Password));
    m_topUp->setEnabled(m_session.granted(right::TopUp));
    m_renew->setEnabled(m_session.granted(right::TopUp));
    m_password->setEnabled(m_session.granted(right::Password));
    m_transfer->setEnabled(m_session.granted(right::Transfer));
    m_cardChange->setEnabled(m_session.granted(right::CardChange));
}

// With rows but no current index the first row counts as current, so a command then works on row 0
// and not on nothing. Only an empty list gives -1, and callers must test for it before reading a
// row.
int MemberWindow::currentRow() const
{
    if (m_members.rowCount() == 0) return -1;
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// An empty string means there is no member to act on; the commands that take a number stop on it.
QString MemberWindow::currentNumber() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_members.rows().text(row, QStringLiteral("hy_bh"));
}

// Keeps the loss button's caption in line with the current member. The state is trimmed first, as
// padding around the stored value would make the comparison fail. An empty list gives an empty
// state.
void MemberWindow::followState()
{
    const int row = currentRow();
    const QString state = row < 0 ? QString() : m_members.rows().text(row, QStringLiteral("hy_zt")).trimmed();
    m_loss->setText(state == kStateLost ? QStringLiteral("撤消挂失") : QStringLiteral("挂失"));
}

// Uses the same key field, hy_bh, as rereadListed(), so a place is always looked up by member
// number and not by row, which changes with sorting.
void MemberWindow::selectNumber(const QString& number)
{
    restorePlace(m_grid, fieldKey(&m_members, QStringLiteral("hy_bh")), ListPlace{number});
}

// Asked before the reads the user starts, so a lost connection gives one clear message and the
// list stays. The rereads skip it, because they must not open a message box.
bool MemberWindow::mainAnswers()
{
    if (mainReachable(m_session)) return true;
    showInfo(hotel::chain::chainMsg::Disconnected, memberMsg::Caption);
    return false;
}

// Loads all members, whatever search or level was shown before, and then selects the number. With
// no connection or a failed read it returns before the selection is touched.
void MemberWindow::refresh(const QString& number)
{
    if (!mainAnswers()) return;
    try {
        m_members.setHeldRows(allMembers(memberSource(m_session)).held(m_session.db));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
        return;
    }
    selectNumber(number);
}

// Brings the listed members up to date in one of two ways. A list still partly unread has its own
// query run again; a list taken whole is read by its member numbers and put back in its present
// order. The place is noted first, because replacing the rows loses the current row, and restored
// by number afterwards.
void MemberWindow::rereadListed()
{
    const RowKey byNumber = fieldKey(&m_members, QStringLiteral("hy_bh"));
    const ListPlace place = notePlace(m_grid, byNumber);
    // A long list not yet taken whole is its read run again, so its count
    // and sums come from the same read as its rows.
    if (m_members.canFetchMore({})) {
        try {
            // A false result means the query could not be repeated this way, and the read by
            // numbers below takes over.
            if (m_members.readHeldAgain()) {
                restorePlace(m_grid, byNumber, place);
                return;
            }
        } catch (const DbError&) {
            return;   // silent, as below
        }
    }
    // A reference into the model: the numbers are copied out of it before the rows are replaced.
    // An empty list has nothing to ask for.
    const ResultRows& listed = m_members.rows();
    if (listed.isEmpty()) return;
    QStringList numbers;
    numbers.reserve(listed.size());
    for (int i = 0; i < listed.size(); ++i) numbers << listed.text(i, QStringLiteral("hy_bh"));
    ResultRows fresh;
    try {
        fresh = membersNumbered(memberSource(m_session), numbers).run(m_session.db);
    } catch (const DbError&) {
        // Silent: a message box closing would bring the window to the
        // front again and ask once more. The list stays as it was read.
        return;
    }
    // The fresh rows may come in another order than the list, so they are looked up by number.
    // Listed A, B, C with fresh rows C, A gives A, C: the order on screen stays, and B, no longer
    // found, drops out.
    QHash<QString, int> rowOf;
    for (int i = 0; i < fresh.size(); ++i) rowOf.insert(fresh.text(i, QStringLiteral("hy_bh")), i);
    ResultRows kept;
    kept.fields = fresh.fields;
    for (const QString& number : numbers)
        if (const auto it = rowOf.constFind(number); it != rowOf.cend()) kept.rows << fresh.rows.at(*it);
    m_members.replaceTakenRows(std::move(kept));
    restorePlace(m_grid, byNumber, place);
}

bool MemberWindow::event(QEvent* event)
{
    // A window coming to the front tells its inner widgets by WindowActivate
    // (ActivationChange reaches only the window itself), and the member
    // window is the inside of the program's main window.
    if (event->type() == QEvent::WindowActivate) readAgain();
    return QWidget::event(event);
}

// The levels come first: the count page turns its box entry into a code through m_levels, so its
// search must run after box and list have been renewed. On the member page and the balance list
// the cast gives null and the last step is skipped.
void MemberWindow::readAgain()
{
    rereadLevels();
    rereadListed();
    if (auto* page = qobject_cast<RecordPage*>(m_pages->currentWidget())) page->searchAgain();
}

void MemberWindow::rereadLevels()
{
    QList<Level> levels;
    try {
        levels = memberLevels(m_session.db);
    } catch (const DbError&) {
        return;   // silent, as the listed members' read
    }
    // Compares position by position, so a changed order counts as a change too. Equal lists end
    // the method early, and the trees and the box are not rebuilt each time the window is
    // activated.
    const auto same = [](const QList<Level>& a, const QList<Level>& b) {
        if (a.size() != b.size()) return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].code != b[i].code || a[i].name != b[i].name) return false;
        return true;
    };
    if (same(levels, m_levels)) return;
    // Replaced together with the box below, whose entries are positions in this list; renewing
    // only one of them would make the count page search for the wrong level.
    m_levels = levels;
    fillLevelTree(m_tree, m_levels);
    if (m_balanceList) fillLevelTree(m_balanceList->levelTree(), m_levels);
    // The text is saved before clear() empties the box. If it is not found again, findText gives
    // -1 and qMax turns that into 0, the entry for all types.
    const QString chosen = m_countLevel->currentText();
    m_countLevel->clear();
    m_countLevel->addItem(QStringLiteral("所有类型"));
    for (const Level& l : m_levels) m_countLevel->addItem(l.name);
    m_countLevel->setCurrentIndex(qMax(0, m_countLevel->findText(chosen)));
}

// Replaces the list by the members matching the search box, read as exact or not by the check box.
// The first row is selected so that the commands have a visible target; with no match nothing is
// selected and currentRow() gives -1.
void MemberWindow::search()
{
    if (!mainAnswers()) return;
    try {
        m_members.setHeldRows(searchMembers(memberSource(m_session), m_search->text(), m_exact->isChecked()).held(m_session.db));
        if (m_members.rowCount() > 0) m_grid->selectRow(0);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void MemberWindow::showLevel(const QString& level)
{
    if (!mainAnswers()) return;
    try {
        m_members.setHeldRows(membersOfLevel(memberSource(m_session), level).held(m_session.db));
        if (m_members.rowCount() > 0) m_grid->selectRow(0);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void MemberWindow::addMember()
{
    if (!m_session.granted(right::Add)) return;
    // A member needs a level, so without one the editor is not opened at all. The levels are read
    // afresh here, not taken from m_levels, which may be older.
    try {
        if (memberLevels(m_session.local).isEmpty()) {
            showInfo(memberMsg::NoLevel, memberMsg::Caption);
            return;
        }
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
        return;
    }
    auto* editor = new MemberEditor(m_session, MemberEditor::Mode::Add, m_picked, {}, -1, this);
    editor->setOpener(m_opener);
    editor->setPrinter(m_printer);
    // Connected before showModal(), so that a dialog closed inside that call is still noticed. An
    // empty savedNumber() means nothing was saved, and the list is then left as it is.
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (!editor->savedNumber().isEmpty()) refresh(editor->savedNumber());
    });
    showModal(editor, m_opener);
}

void MemberWindow::modifyMember()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::Modify)) return;
    // The list holds the columns it shows; the editor gets the member whole.
    ResultRows member;
    try {
        member = memberRow(memberSource(m_session), currentNumber()).run(m_session.db);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
        return;
    }
    // The member was deleted since the list was read: the list is loaded again and no editor
    // opens.
    if (member.isEmpty()) {
        refresh();
        return;
    }
    // Row 0 refers to the member just read on its own, not to the row in the grid.
    auto* editor = new MemberEditor(m_session, MemberEditor::Mode::Modify, m_picked, member, 0, this);
    editor->setOpener(m_opener);
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (!editor->savedNumber().isEmpty()) refresh(editor->savedNumber());
    });
    showModal(editor, m_opener);
}

void MemberWindow::deleteMember()
{
    // Taken before the question: closing the message box can activate the window and reread the
    // list, after which another member may be current. The one confirmed is the one deleted.
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (!askYesNo(memberMsg::AskDelete, memberMsg::Caption)) return;
    const SaveResult r = membership::deleteMember(m_session, number);
    if (!r.saved) showInfo(r.message, memberMsg::Caption);
    // After a deletion there is no number left to select; after a refusal the same member is
    // selected again.
    refresh(r.saved ? QString() : number);
}

void MemberWindow::toggleLoss()
{
    const int row = currentRow();
    if (row < 0) return;
    const QString number = currentNumber();
    const QString state = m_members.rows().text(row, QStringLiteral("hy_zt")).trimmed();
    const QString question = state == kStateNormal
                                 ? QStringLiteral("确定要挂失编号为：") + number + QStringLiteral("的会员吗？")
                                 : QStringLiteral("确定要将编号为：") + number + QStringLiteral("的会员撤消挂失吗？");
    if (!askYesNo(question, memberMsg::Caption)) return;
    const SaveResult r = membership::toggleLoss(m_session, number, m_members.rows().text(row, QStringLiteral("hy_zt")));
    if (!r.saved) showInfo(r.message, memberMsg::Caption);
    // Read again whether the change was saved or refused, so the row and the button's caption show
    // the state as stored.
    refresh(number);
}

void MemberWindow::clearPassword()
{
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (!askYesNo(memberMsg::AskClearPassword, memberMsg::Caption)) return;
    const SaveResult r = membership::clearPassword(m_session, number);
    refresh(number);
    // Shown for success and failure alike, so the operator always gets an answer; the list itself
    // does not show that a password was emptied.
    showInfo(r.message, memberMsg::Caption);
}

void MemberWindow::openAdvancedQuery()
{
    // The dialog is given the shared model itself, so no result is collected here; the same call
    // serves the button on the member page and the one on the balance list.
    auto* dialog = new AdvancedQueryDialog(m_session, m_members, this);
    showModal(dialog, m_opener);
}

void MemberWindow::openGroupText()
{
    QList<TextRecipient> members;
    // A long list is taken in parts as it is scrolled. Without this the text would go only to the
    // members already taken: with 100 of 500 read, 400 would be left out.
    m_members.fetchAll();
    const ResultRows& rows = m_members.rows();
    for (int row = 0; row < rows.size(); ++row)
        members << TextRecipient{rows.text(row, QStringLiteral("hy_bh")), rows.text(row, QStringLiteral("hy_sj"))};
    showModal(new GroupTextWindow(members, this), m_opener);
}

void MemberWindow::keyPressEvent(QKeyEvent* event)
{
    // The same choice of search field as on a change of page. Keys that are handled return without
    // the base class, which would otherwise pass them on to the parent widget.
    if (event->key() == Qt::Key_F3) {
        if (auto* p = qobject_cast<RecordPage*>(m_pages->currentWidget()))
            p->searchBox()->setFocus();
        else if (m_pages->currentWidget() == m_balanceList && m_balanceList)
            m_balanceList->searchBox()->setFocus();
        else
            m_search->setFocus();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        readAgain();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // the program's window, not only this page of it: Escape ends the program
        window()->close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lume::membership
