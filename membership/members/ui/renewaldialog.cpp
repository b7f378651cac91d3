// The membership program's count-card renewal dialog.
#include "membership/members/ui/renewaldialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/resultrows.h"
#include "foundation/platform/rawprinter.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/slipprinting.h"

namespace lume::membership {

namespace {
// Takes a renewal payment for a member's count card. Opening loads the payment methods, the plan's
// minimum amount and the member's count items. Leaving the amount field tests it against the
// minimum and works out the units, while confirming makes its own checks and passes the request to
// renewCountCard, which decides the outcome. Once that reports success the dialog closes, whatever
// happens to the grid reload or the slip.
const QString kRenewalCaption = QStringLiteral("系统提示");
} // namespace

// Session is held by reference and must outlive the dialog, while the member is copied, so later
// changes in the member list do not reach it.
RenewalDialog::RenewalDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent)
    : QDialog(parent), m_session(session), m_member(member),
      m_items({{QStringLiteral("hyjcmx_xmbm"), QStringLiteral("编号")},
               {QStringLiteral("hyjcmx_xmmc"), QStringLiteral("名称")},
               {QStringLiteral("hyjcmx_total"), QStringLiteral("可消费数量")},
               {QStringLiteral("hyjcmx_bccs"), QStringLiteral("最后一次续费次数")}})
{
    setObjectName(QStringLiteral("Tfjcxf"));
    setWindowTitle(QStringLiteral("计次续费"));
    auto* form = new QFormLayout;
    // The braced list needs entries of one type, which is why the balance is passed as text like
    // the other values.
    for (const auto& [name, caption, text] :
         {std::tuple{"Lab_bh", "会员编号", member.number}, std::tuple{"Lab_xm", "会员姓名", member.name},
          std::tuple{"lab_hydj", "会员级别", member.level}, std::tuple{"Lab_ye", "卡内余额", member.balance.toString()}}) {
        auto* l = namedLabel(name, this);
        l->setText(text);
        form->addRow(QString::fromUtf8(caption), l);
    }
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("gridckmx"));
    grid->setModel(&m_items);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_paid = new QLineEdit(QStringLiteral("0.00"), this);
    m_paid->setObjectName(QStringLiteral("eje"));
    // A minus sign can be typed here; checkAmount applies its multiple rule only to amounts above
    // zero.
    limitToAmount(m_paid, AmountSign::MinusAllowed);
    m_minimumEdit = new QLineEdit(QStringLiteral("0.00"), this);
    m_minimumEdit->setObjectName(QStringLiteral("edj"));
    m_minimumEdit->setEnabled(false);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("cfkfs"));
    m_units = new QLineEdit(QStringLiteral("0"), this);
    m_units->setObjectName(QStringLiteral("eczje"));
    // The unit count is kept in a hidden field, which checkAmount and confirm fill by code.
    m_units->hide();
    m_print = new QCheckBox(QStringLiteral("打印充值单"), this);
    m_print->setObjectName(QStringLiteral("check_print"));
    auto* confirmButton = namedButton("BUTBC", QStringLiteral("确定 [F5]"), this);
    auto* cancel = namedButton("BUTQX", QStringLiteral("取消 [F4]"), this);
    form->addRow(QStringLiteral("本次续费金额："), m_paid);
    form->addRow(QStringLiteral("单次最低续费金额："), m_minimumEdit);
    form->addRow(QStringLiteral("付款方式："), m_method);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(form);
    layout->addWidget(m_units);
    layout->addLayout(buttons);

    // A database error in one step skips the steps after it, yet the dialog still opens. Because
    // loadItems comes last, an earlier failure leaves the grid empty and confirm then refuses.
    try {
        m_method->addItems(hotel::members::topUpMethods(session.db));
        // The coalesce turns a null minimum into empty text, so null and empty take the same path
        // below.
        const ResultRows plan =
            readRows(session.db, QStringLiteral("select coalesce(Jsjc_kkje,'') as kkje from jsjc where jsjc_bh=:a1"),
                     {member.countCard});
        if (plan.size() > 0) {
            bool ok = false;
            const QString text = plan.text(0, QStringLiteral("kkje")).trimmed();
            const Money minimum = text.isEmpty() ? Money() : Money::parse(text, &ok);
            // The minimum is taken over when the text parses or is empty, which means zero. Text
            // such as "abc" is neither, so m_minimum keeps its default and confirm asks the
            // free-gift question.
            if (ok || text.isEmpty()) m_minimum = minimum;
        }
        m_minimumEdit->setText(m_minimum.toString());
        loadItems();
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), kRenewalCaption);
    }
    // Installed after m_minimum has been read, since leaving the field runs checkAmount against
    // it.
    m_paid->installEventFilter(this);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_paid->setFocus();
}

void RenewalDialog::loadItems()
{
    m_items.setRows(readRows(m_session.db, QStringLiteral("select * from hyjcmx where hyjcmx_hybh=:a1 order by "
                                                          "hyjcmx_xmbm"),
                             {m_member.number}));
}

// Parses the typed amount, then tests it against the minimum. A refusal tells the user and returns
// the focus to the field; it writes nothing to the database.
bool RenewalDialog::checkAmount()
{
    Money paid;
    if (const TypedTextProblem p = hotel::members::typedRenewalPaid(m_paid->text(), QStringLiteral("eje"), &paid);
        !p.ok()) {
        showInfo(p.message, kRenewalCaption);
        m_paid->setFocus();
        return false;
    }
    // A zero minimum has no multiples and would make the remainder below divide by zero, so the
    // rule is skipped.
    if (m_minimum > Money() && paid > Money()) {
        // Whole fen make the remainder exact. With a minimum of 10000 fen, 30000 fen leaves 0 and
        // gives 3 units, while 25000 fen leaves 5000 and is refused.
        if (paid.fen() % m_minimum.fen() != 0) {
            showInfo(QStringLiteral("续费金额只能是") + m_minimumEdit->text() + QStringLiteral("的倍数！"), kRenewalCaption);
            m_paid->setFocus();
            return false;
        }
        m_units->setText(QString::number(paid.fen() / m_minimum.fen()));
    }
    return true;
}

// The checks run in a fixed order and the first failure returns false with the dialog still open.
// Nothing is written before renewCountCard, so up to that call a refusal has nothing to undo.
bool RenewalDialog::confirm()
{
    // The right is tested again here because the dialog can be opened without passing through the
    // member window's check.
    if (!m_session.granted(right::TopUp)) {
        showInfo(kNoRight, kRenewalCaption);
        return false;
    }
    if (m_items.rowCount() == 0) {
        showInfo(hotel::members::moneyMsg::NoCountItems, kRenewalCaption);
        return false;
    }
    // The text is parsed anew, since F5 confirms without the amount field losing focus and
    // checkAmount may not have run.
    Money paid;
    if (const TypedTextProblem p = hotel::members::typedRenewalPaid(m_paid->text(), QStringLiteral("eje"), &paid,
                                                                    QStringLiteral("本次续费金额有误？"));
        !p.ok()) {
        showInfo(p.message, kRenewalCaption);
        m_paid->setFocus();
        return false;
    }
    // The question appears only when the minimum is zero or less; a No ends the attempt before
    // anything is written.
    if (m_minimum <= Money() && !askYesNo(QStringLiteral("单次最低续费金额为0时将视为免费赠送？"), kRenewalCaption)) {
        m_units->setText(QStringLiteral("1"));
        return false;
    }
    // The list is empty when the payment methods could not be loaded, as the constructor only
    // reports that failure.
    if (m_method->currentText().isEmpty()) {
        showInfo(QStringLiteral("请选择收款方式！"), kRenewalCaption);
        return false;
    }
    // One time is taken for both the renewal and the slip, so the printed time matches the one in
    // the request.
    const QDateTime at = Clock::now();
    const hotel::members::MoneyResult r = renewCountCard(
        m_session, hotel::members::RenewalRequest{m_member.number, paid, m_minimum, m_method->currentText(),
                                                     m_session.operatorCode, m_session.line.paymentTable, at});
    if (!r.done) {
        showInfo(r.message, kRenewalCaption);
        if (r.focus == u"eje1") m_paid->setFocus();
        return false;
    }
    // From here on the renewal is done, and no later problem may return false: the dialog would
    // stay open and a second confirm would renew again.
    m_units->setText(QString::number(r.units));
    try {
        loadItems();
    } catch (const DbError&) {
        // the renewal stands; the grid closes with the dialog
    }
    if (m_print->isChecked()) {
        // Used only when setPrinter was not given a printer.
        RawPrinter fallback;
        const QString problem = printMemberSlip(
            m_session,
            hotel::members::TopUpSlip{m_member.number, m_member.name, m_member.level, m_method->currentText(), true,
                                      Money(), m_paid->text(), QString(), m_session.operatorCode, at},
            3, m_printer ? *m_printer : fallback);
        // A printing problem is shown but does not stop the dialog from closing as accepted.
        if (!problem.isEmpty()) showInfo(problem, QStringLiteral("提示"));
    }
    accept();
    return true;
}

bool RenewalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paid) {
        // Enter is consumed so that it does not reach the dialog as a button press. Moving the
        // focus to the confirm button makes the field lose focus, which brings checkAmount in
        // through this same filter.
        if (isEnterPress(event)) {
            findChild<QPushButton*>(QStringLiteral("BUTBC"))->setFocus();
            return true;
        }
        // An empty field may be left without a message; the event itself goes on to the line edit,
        // which needs it.
        if (event->type() == QEvent::FocusOut && !m_paid->text().trimmed().isEmpty()) checkAmount();
    }
    return QDialog::eventFilter(watched, event);
}

void RenewalDialog::keyPressEvent(QKeyEvent* event)
{
    // F5 takes the same path as the confirm button, so both obey the same checks.
    switch (event->key()) {
    case Qt::Key_F5: confirm(); return;
    case Qt::Key_F4: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace lume::membership
