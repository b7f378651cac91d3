// The member management window.
#include "membership/members/ui/memberwindow.h"

#include <QCheckBox>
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
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberlists.h"
#include "membership/members/memberrecord.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberlistview.h"

namespace lume::membership {

namespace {

} // namespace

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
    // The commands of the next version: shown, never enabled.
    QList<QPushButton*> later;
    for (const auto& [name, caption] : {std::pair{"butprint", "打印"}, std::pair{"butexport", "导出"},
                                        std::pair{"butcz", "充值"}, std::pair{"butjcxf", "计次续费"},
                                        std::pair{"butmm", "修改密码"}, std::pair{"butzz", "转账"},
                                        std::pair{"buthk", "换卡"}}) {
        auto* b = namedButton(name, QString::fromUtf8(caption), page);
        b->setEnabled(false);
        later << b;
    }
    m_grid = memberGrid(m_members, page);
    m_grid->setObjectName(QStringLiteral("gridhy"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_exact);
    searchRow->addWidget(find);
    searchRow->addWidget(advanced);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_modify, m_delete}) commands->addWidget(b);
    commands->addWidget(later.at(0));
    commands->addWidget(later.at(1));
    commands->addWidget(later.at(2));
    commands->addWidget(later.at(3));
    commands->addWidget(later.at(4));
    commands->addWidget(later.at(5));
    commands->addWidget(m_loss);
    commands->addWidget(later.at(6));
    commands->addWidget(m_clearPassword);
    commands->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(commands);
    right->addLayout(searchRow);
    right->addWidget(m_grid);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(m_tree);
    pageLayout->addLayout(right);
    m_pages->addTab(page, QStringLiteral("会员资料维护"));

    if (session.granted(right::BalanceList)) {
        m_balanceList = new BalanceList(session, m_members, m_pages);
        m_balanceList->setAdvancedQuery([this] { openAdvancedQuery(); });
        m_pages->addTab(m_balanceList, QStringLiteral("余额一览表"));
    }
    (new QVBoxLayout(this))->addWidget(m_pages);

    connect(find, &QPushButton::clicked, this, &MemberWindow::search);
    connect(m_search, &QLineEdit::returnPressed, this, &MemberWindow::search);
    connect(advanced, &QPushButton::clicked, this, &MemberWindow::openAdvancedQuery);
    connect(m_add, &QPushButton::clicked, this, &MemberWindow::addMember);
    connect(m_modify, &QPushButton::clicked, this, &MemberWindow::modifyMember);
    connect(m_delete, &QPushButton::clicked, this, &MemberWindow::deleteMember);
    connect(m_loss, &QPushButton::clicked, this, &MemberWindow::toggleLoss);
    connect(m_clearPassword, &QPushButton::clicked, this, &MemberWindow::clearPassword);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_modify->isEnabled()) modifyMember();
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showLevel(item && item->parent() ? item->text(0) : QString());
    });
    connect(&m_members, &QAbstractItemModel::modelReset, this, &MemberWindow::followRow);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MemberWindow::followRow);

    applyRights();
    try {
        fillLevelTree(m_tree, memberLevels(session.db));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
    search();
}

void MemberWindow::applyRights()
{
    m_add->setEnabled(m_session.granted(right::Add));
    m_modify->setEnabled(m_session.granted(right::Modify));
    m_delete->setEnabled(m_session.granted(right::Delete));
    m_loss->setEnabled(m_session.granted(right::Loss));
    // Clearing a password is the password right's too.
    m_clearPassword->setEnabled(m_session.granted(right::Password));
}

int MemberWindow::currentRow() const
{
    if (m_members.rowCount() == 0) return -1;
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

QString MemberWindow::currentNumber() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_members.rows().text(row, QStringLiteral("hy_bh"));
}

void MemberWindow::followRow()
{
    const int row = currentRow();
    const QString state = row < 0 ? QString() : m_members.rows().text(row, QStringLiteral("hy_zt")).trimmed();
    m_loss->setText(state == kStateLost ? QStringLiteral("撤消挂失") : QStringLiteral("挂失"));
}

void MemberWindow::selectNumber(const QString& number)
{
    const ResultRows& rows = m_members.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.text(i, QStringLiteral("hy_bh")).compare(number, Qt::CaseInsensitive) == 0) {
            m_grid->selectRow(i);
            m_grid->setCurrentIndex(m_members.index(i, 0));
            return;
        }
    }
    if (rows.size() > 0) m_grid->selectRow(0);
}

void MemberWindow::refresh(const QString& number)
{
    try {
        m_members.setRows(allMembers().run(m_session.db));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
        return;
    }
    selectNumber(number);
}

void MemberWindow::search()
{
    try {
        m_members.setRows(searchMembers(m_search->text(), m_exact->isChecked()).run(m_session.db));
        if (m_members.rowCount() > 0) m_grid->selectRow(0);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void MemberWindow::showLevel(const QString& level)
{
    try {
        m_members.setRows(membersOfLevel(level).run(m_session.db));
        if (m_members.rowCount() > 0) m_grid->selectRow(0);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void MemberWindow::addMember()
{
    if (!m_session.granted(right::Add)) return;
    try {
        if (memberLevels(m_session.db).isEmpty()) {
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
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (!editor->savedNumber().isEmpty()) refresh(editor->savedNumber());
    });
    showModal(editor, m_opener);
}

void MemberWindow::modifyMember()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::Modify)) return;
    auto* editor = new MemberEditor(m_session, MemberEditor::Mode::Modify, m_picked, m_members.rows(), row, this);
    editor->setOpener(m_opener);
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (!editor->savedNumber().isEmpty()) refresh(editor->savedNumber());
    });
    showModal(editor, m_opener);
}

void MemberWindow::deleteMember()
{
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (!askYesNo(memberMsg::AskDelete, memberMsg::Caption)) return;
    const SaveResult r = membership::deleteMember(m_session, number);
    if (!r.saved) showInfo(r.message, memberMsg::Caption);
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
    refresh(number);
}

void MemberWindow::clearPassword()
{
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (!askYesNo(memberMsg::AskClearPassword, memberMsg::Caption)) return;
    const SaveResult r = membership::clearPassword(m_session, number);
    refresh(number);
    showInfo(r.message, memberMsg::Caption);
}

void MemberWindow::openAdvancedQuery()
{
    auto* dialog = new AdvancedQueryDialog(m_session, m_members, this);
    showModal(dialog, m_opener);
}

void MemberWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3) {
        if (m_pages->currentWidget() == m_balanceList && m_balanceList)
            m_balanceList->searchBox()->setFocus();
        else
            m_search->setFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lume::membership
