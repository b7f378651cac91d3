// The chain monitor window.
#include "desk/accounts/ui/chainmonitorwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/dialogmessages.h"
#include "hotel/chain/chainlink.h"
#include "hotel/chain/headofficewatch.h"

namespace lume::desk {

namespace {

// Builds the dialog that shows how this database stands with its chain's head office. Each show
// clicks the refresh button, and refresh fills the labels in turn from the session's chain
// settings, then the head office if it answers, then the local database. The upload and bind
// actions change that state and end in another refresh, so the labels are the one place where
// results appear. The upload also reads its go-ahead back from the count label, which ties it to
// the last refresh.
QString kindText(int kind)
{
    // A kind without a caption is shown as its number, so kind 7 appears as "7" instead of a
    // blank.
    switch (kind) {
    case 1: return QStringLiteral("结账");
    case 2: return QStringLiteral("挂账回款");
    case 3: return QStringLiteral("会员充值");
    case 4: return QStringLiteral("反结账");
    default: return QString::number(kind);
    }
}

// LblGqcs: the card debits held at the head office for more than an hour.
QLabel* heldLabel(const QWidget* window) { return window->findChild<QLabel*>(QStringLiteral("LblGqcs")); }

} // namespace

ChainMonitorWindow::ChainMonitorWindow(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFLsjk"));
    setWindowTitle(QStringLiteral("连锁监控"));
    // Closing destroys the window, so it has to be created with new, and a caller must not touch
    // its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;
    // Adds one caption and value pair and returns the value label. The row number is taken before
    // either widget is added, so both land in the same new row.
    const auto row = [grid](const char* caption, const char* name) {
        auto* value = new QLabel;
        value->setObjectName(QLatin1String(name));
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0, Qt::AlignRight);
        grid->addWidget(value, r, 1);
        return value;
    };
    stateLabel = row("连锁启用状态：", "LblQyls");
    serverLabel = row("总店数据库IP：", "LblZDIP");
    branchLabel = row("当前分店标识：", "LblFdbs");
    linkLabel = row("连接总店状态：", "LblZdLjzt");
    countLabel = row("上传失败信息：", "LblSbsl");
    oldestLabel = row("最早未上传：", "LblOldest");
    oldestLabel->setWordWrap(true);
    overdrawnLabel = row("总店余额为负：", "LblFye");
    overdrawnLabel->setWordWrap(true);
    // No member keeps this label. heldLabel finds it again by object name, so the name here and
    // the one there must stay equal, or refresh would get a null pointer.
    row("总店挂起超时：", "LblGqcs")->setWordWrap(true);
    sentAgainLabel = row("总店恢复补传：", "LblBccs");
    auto* note = new QLabel(QStringLiteral("注：当【上传失败信息】大于零时，表示本地有会员更新但没有及时上传到总店服务器，"
                                           "为确保会员数据准确，请点击右边【手动上传】"));
    note->setObjectName(QStringLiteral("Label5"));
    note->setWordWrap(true);
    refreshButton = new QPushButton(QStringLiteral("刷新监控"));
    refreshButton->setObjectName(QStringLiteral("BtnSxJK"));
    uploadButton = new QPushButton(QStringLiteral("手动上传"));
    uploadButton->setObjectName(QStringLiteral("BtnSdsc"));
    bindButton = new QPushButton(QStringLiteral("绑定本库"));
    bindButton->setObjectName(QStringLiteral("BtnBdbk"));
    closeButton = new QPushButton(QStringLiteral("关闭"));
    closeButton->setObjectName(QStringLiteral("BtnClose"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addWidget(uploadButton);
    buttons->addWidget(bindButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    // Up to here the labels and buttons have no parent. Adding their layout to the window's own
    // makes them its children, which findChild in heldLabel relies on.
    layout->addLayout(top);
    layout->addWidget(note);
    setMinimumWidth(460);
    connect(refreshButton, &QPushButton::clicked, this, &ChainMonitorWindow::refresh);
    connect(uploadButton, &QPushButton::clicked, this, &ChainMonitorWindow::uploadByHand);
    connect(bindButton, &QPushButton::clicked, this, &ChainMonitorWindow::bindThisDatabase);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void ChainMonitorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshButton->click();
}

// Runs from top to bottom on the calling thread. The head office sections are skipped when it
// can't be reached, while the local ones are read either way, so a broken link still shows what is
// waiting.
void ChainMonitorWindow::refresh()
{
    bindButton->setEnabled(m_session.chain.on());
    if (!m_session.chain.on()) {
        stateLabel->setText(QStringLiteral("未启用"));
        // Clearing the count also stops a manual upload, because uploadByHand reads an empty label
        // as zero.
        for (QLabel* l : {serverLabel, linkLabel, branchLabel, countLabel, oldestLabel, overdrawnLabel, heldLabel(this),
                          sentAgainLabel})
            l->clear();
        return;
    }
    stateLabel->setText(QStringLiteral("已启用"));
    // the server only: the password is never shown
    serverLabel->setText(m_session.chain.serverAddress());
    branchLabel->setText(m_session.chain.branchId);
    // The connect below and the two head office queries use this same connection name, so connect
    // has to come before them.
    const QString officeConnection = hotel::chain::headOfficeConnectionName(m_session.db);
    hotel::chain::HeadOffice office(m_session.chain, officeConnection);
    const bool reached = office.connect();
    linkLabel->setText(reached ? QStringLiteral("已连接") : hotel::chain::chainMsg::Unreachable);
    // money spent that the head office does not hold, whichever branch spent it
    overdrawnLabel->clear();
    // A blank label means the answer is unknown, because the office was not reached or the query
    // gave no result. "无" means that it answered with no cards.
    if (reached) {
        if (const auto cards = hotel::chain::overdrawnCards(m_session.chain, officeConnection)) {
            QStringList lines;
            for (const hotel::chain::OverdrawnCard& c : *cards)
                lines << c.number + u' ' + c.name + u' ' + c.balance.toString();
            overdrawnLabel->setText(lines.isEmpty() ? QStringLiteral("无") : lines.join(u'\n'));
        }
    }
    // card debits held at the head office for more than an hour, whichever branch holds them
    heldLabel(this)->clear();
    // The cut-off is one hour before now: at 15:00 it is 14:00, so a debit held since 13:50 is
    // listed and one from 14:20 is not.
    if (reached) {
        if (const auto held =
                hotel::chain::heldDebitsBefore(m_session.chain, officeConnection, Clock::now().addSecs(-3600))) {
            QStringList lines;
            for (const hotel::chain::HeldDebit& h : *held)
                lines << h.branch + u' ' + h.card + u' ' + h.amount.toString() + u' '
                             + h.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            heldLabel(this)->setText(lines.isEmpty() ? QStringLiteral("无") : lines.join(u'\n'));
        }
    }
    // Has its own try, so a failure here blanks this one label and the queue count below still
    // runs.
    try {
        // the rows a head office restored from a backup had lost, which this database sent again
        const hotel::chain::SentAgain again = hotel::chain::sentAgain(m_session.db);
        sentAgainLabel->setText(again.rows == 0 ? QStringLiteral("无")
                                                : QStringLiteral("%1 条（最近 %2）")
                                                      .arg(again.rows)
                                                      .arg(again.last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    } catch (const DbError&) {
        sentAgainLabel->clear();
    }
    try {
        // the desk's queue and the top-ups the membership program left
        int count = 0;
        // Holds the earlier of the two queues' first rows. With 10:05 in the desk's queue and
        // 09:40 in the other, the 09:40 row wins; on equal times the desk's row stays, since the
        // comparison is strict.
        std::optional<hotel::chain::QueueRow> oldest;
        for (const QString& table : {hotel::chain::kDeskQueue, hotel::chain::kMembershipQueue}) {
            count += hotel::chain::queuedRows(m_session.db, table);
            const std::optional<hotel::chain::QueueRow> first = hotel::chain::oldestRow(m_session.db, table);
            if (first && (!oldest || first->at < oldest->at)) oldest = first;
        }
        // Keep this a plain number: uploadByHand parses the text back with toInt.
        countLabel->setText(QString::number(count));
        if (!oldest) {
            oldestLabel->clear();
            return;
        }
        QString text = kindText(oldest->kind) + u' ' + oldest->number + u' '
                       + oldest->at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!oldest->failure.isEmpty()) text += QStringLiteral("，失败原因：") + oldest->failure;
        oldestLabel->setText(text);
    } catch (const DbError&) {
        countLabel->clear();
        oldestLabel->clear();
    }
}

void ChainMonitorWindow::uploadByHand()
{
    // Goes by the figure on screen, not a new count. A blank label or "0" ends here without a
    // message.
    if (countLabel->text().trimmed().toInt() == 0) return;
    // Stays disabled through the message box and the refresh, so a click handled in between can't
    // start a second run.
    uploadButton->setEnabled(false);
    // each queue whatever became of the other
    const bool desk = hotel::chain::drainQueue(chainUpload(m_session));
    const bool membership = hotel::chain::drainQueue(membershipChainUpload(m_session));
    // The two results are combined only now. Joining the calls themselves with && would skip the
    // membership queue whenever the desk's failed.
    const bool drained = desk && membership;
    if (drained) ShowMessageKind(QStringLiteral("i"), QStringLiteral("上传完成！"));
    else ShowMessageKind(QStringLiteral("err"), QStringLiteral("上传失败，请重试！"));
    // Runs after failure too, so the count shows what is still queued.
    refresh();
    uploadButton->setEnabled(true);
}

void ChainMonitorWindow::bindThisDatabase()
{
    if (!m_session.chain.on()) return;
    if (!askYesNo(hotel::chain::chainMsg::BindQuestion.arg(m_session.chain.branchId), QStringLiteral("提示"), MsgNo))
        return;
    bool bound = false;
    try {
        // There are two ways to fail: a DbError is shown with its own details, while a plain false
        // is reported as a lost connection. In both cases the labels stay as they were.
        bound = hotel::chain::bindBranchToThisDatabase(m_session.db, m_session.chain,
                                                       hotel::chain::headOfficeConnectionName(m_session.db));
    } catch (const DbError& e) {
        showFailure(e, QStringLiteral("绑定失败！"));
        return;
    }
    if (!bound) {
        showInfo(hotel::chain::chainMsg::Disconnected);
        return;
    }
    showInfo(hotel::chain::chainMsg::Bound);
    refresh();
}

} // namespace lume::desk
