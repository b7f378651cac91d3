// The advanced member query.
#include "membership/members/ui/advancedquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"

namespace lume::membership {

namespace {

// The chosen text, or empty for the first item ("所有…").
QString chosen(const QComboBox* c) { return c->currentIndex() > 0 ? c->currentText() : QString(); }
} // namespace

// Lets the operator combine conditions on members and puts the matching rows into the model the
// caller handed in. The constructor builds the form, with a grid row for each condition;
// conditions() copies the widgets into a plain structure, and confirm() turns that into a query,
// runs it and closes the dialog. Any failure on the way is told and leaves the dialog open with
// its input, so accepted means that the rows are already in the model.
AdvancedQueryDialog::AdvancedQueryDialog(const MemberSession& session, RowsModel& members, QWidget* parent)
    : QDialog(parent), m_session(session), m_members(members)
{
    setObjectName(QStringLiteral("Tfgjcx"));
    setWindowTitle(QStringLiteral("高级查询"));
    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(group);
    // The first item must be the one for all, since chosen() takes index 0 as no condition;
    // further items go after it.
    auto combo = [&](const char* name, const QStringList& items) {
        auto* c = new QComboBox(group);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    auto line = [&](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // put, range and dates all advance this one counter, so the order of the calls below is the
    // order on screen.
    int row = 0;
    // The field spans columns 1 to 3, which lines it up with the low box, the separator and the
    // high box of the range rows.
    auto put = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(w, row++, 1, 1, 3);
    };
    m_state = combo("czt", {QStringLiteral("所有状态"), kStateNormal, kStateLost, QStringLiteral("停用")});
    m_cardType = combo("clx", {QStringLiteral("所有类型"), kDiscountCard, kStoredValueCard});
    // Starts with the item for all only; the real levels are appended from the database further
    // down.
    m_level = combo("cjb", {QStringLiteral("所有级别")});
    m_sex = combo("cxb", {QStringLiteral("所有"), QStringLiteral("男"), QStringLiteral("女")});
    m_phone = line("edh");
    m_mobile = line("esj");
    m_email = line("email");
    m_idNumber = line("ezjbh");
    m_address = line("edz");
    put(QStringLiteral("当前状态"), m_state);
    put(QStringLiteral("会员类型"), m_cardType);
    put(QStringLiteral("会员级别"), m_level);
    put(QStringLiteral("固定电话"), m_phone);
    put(QStringLiteral("手机号码"), m_mobile);
    put(QStringLiteral("电子信箱"), m_email);
    put(QStringLiteral("会员性别"), m_sex);
    put(QStringLiteral("证件编号"), m_idNumber);
    put(QStringLiteral("联系地址"), m_address);
    auto range = [&](const char* check, const QString& caption, const char* low, const char* high) {
        RangeBoxes r{new QCheckBox(caption, group), line(low), line(high)};
        r.on->setObjectName(QString::fromLatin1(check));
        // the boxes are known by their range's caption, the check box beside them
        r.low->setAccessibleName(caption);
        r.high->setAccessibleName(caption);
        grid->addWidget(r.on, row, 0);
        grid->addWidget(r.low, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("到"), group), row, 2);
        grid->addWidget(r.high, row++, 3);
        // The lambda copies the pointer because r is local to this call. The low box is also the
        // connection's context, so the connection ends with the box. Only ticking moves the focus,
        // not unticking.
        connect(r.on, &QCheckBox::toggled, r.low, [low = r.low](bool on) {
            if (on) low->setFocus();
        });
        return r;
    };
    auto dates = [&](const char* check, const QString& caption, const char* low, const char* high) {
        // Both ends start at today. A date edit holds a date and not free text, so these ranges
        // have no counterpart to the unreadable number handled in confirm().
        DateBoxes d{new QCheckBox(caption, group), new QDateEdit(Clock::today(), group), new QDateEdit(Clock::today(), group)};
        d.on->setObjectName(QString::fromLatin1(check));
        d.low->setObjectName(QString::fromLatin1(low));
        d.high->setObjectName(QString::fromLatin1(high));
        for (QDateEdit* e : {d.low, d.high}) e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        grid->addWidget(d.on, row, 0);
        grid->addWidget(d.low, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("到"), group), row, 2);
        grid->addWidget(d.high, row++, 3);
        return d;
    };
    m_balance = range("check_ye", QStringLiteral("卡内余额"), "eye1", "eye2");
    m_spend = range("Check_xf", QStringLiteral("累计消费"), "exf1", "exf2");
    m_toppedUp = range("Check_cz", QStringLiteral("累计充值"), "ecz1", "ecz2");
    m_visits = range("Check_cs", QStringLiteral("消费次数"), "ecs1", "ecs2");
    m_points = range("Check_jf", QStringLiteral("会员积分"), "ejf1", "ejf2");
    m_birthday = dates("Check_sr", QStringLiteral("出生日期"), "date_cx1", "date_cx2");
    m_opened = dates("Check_kk", QStringLiteral("开卡日期"), "date_kk1", "date_kk2");
    m_expires = dates("Check_sx", QStringLiteral("失效日期"), "date_sx1", "date_sx2");
    // A failed read is told but does not stop the dialog: the level list then offers only the item
    // for all, and the other conditions still work.
    try {
        for (const Level& l : memberLevels(session.local)) m_level->addItem(l.name);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
    auto* ok = new QPushButton(QStringLiteral("确定 [F5]"), this);
    ok->setObjectName(QStringLiteral("butok"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [F4]"), this);
    cancel->setObjectName(QStringLiteral("butcancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in an edit box would
    // then press one of them.
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &AdvancedQueryDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_state->setFocus();
}

// Copies what the widgets hold without judging it. Numbers stay as typed text for advancedQuery to
// read, and a range's ends are passed on even when its box is not ticked, with the flag beside
// them.
AdvancedConditions AdvancedQueryDialog::conditions() const
{
    AdvancedConditions c;
    c.state = chosen(m_state);
    c.cardType = chosen(m_cardType);
    c.level = chosen(m_level);
    c.sex = chosen(m_sex);
    c.phone = m_phone->text();
    c.mobile = m_mobile->text();
    c.email = m_email->text();
    c.idNumber = m_idNumber->text();
    c.address = m_address->text();
    auto range = [](const RangeBoxes& r) {
        return AdvancedConditions::Range{r.on->isChecked(), r.low->text(), r.high->text()};
    };
    auto dates = [](const DateBoxes& d) {
        return AdvancedConditions::Dates{d.on->isChecked(), d.low->date(), d.high->date()};
    };
    c.balance = range(m_balance);
    c.toppedUp = range(m_toppedUp);
    c.points = range(m_points);
    c.spend = range(m_spend);
    c.visits = range(m_visits);
    c.opened = dates(m_opened);
    c.birthday = dates(m_birthday);
    c.expires = dates(m_expires);
    return c;
}

// Works in three steps, each needing the one before: build the query, read its rows, accept. A
// failure in the first two returns early and keeps the dialog open.
void AdvancedQueryDialog::confirm()
{
    QString badField;
    const std::optional<ListQuery> q = advancedQuery(memberSource(m_session), conditions(), &badField);
    if (!q) {
        // the range whose number cannot be read, named as it is shown
        const QList<std::pair<const char*, const RangeBoxes*>> ranges = {
            {"balance", &m_balance}, {"toppedUp", &m_toppedUp}, {"points", &m_points}, {"spend", &m_spend}, {"visits", &m_visits}};
        QString caption = QStringLiteral("查询条件中");
        for (const auto& [name, r] : ranges)
            if (badField == QLatin1String(name)) {
                // For "points" the caption becomes 会员积分, so the message names the range as the
                // form does. badField tells the range but not which end, so the focus goes to the
                // low box.
                caption = r->on->text();
                r->low->setFocus();
            }
        showInfo(caption + QStringLiteral("的数值有误，请重新输入！"), memberMsg::Caption);
        return;
    }
    try {
        // held() reads the rows before setHeldRows is entered, so a failed read leaves the model
        // with the rows it had.
        m_members.setHeldRows(q->held(m_session.db));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
        return;
    }
    accept();
}

// Takes the keys named on the buttons when the focused widget has not used them itself. Everything
// else goes on to QDialog, which keeps Escape closing the dialog.
void AdvancedQueryDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) return confirm();
    if (event->key() == Qt::Key_F4) return reject();
    QDialog::keyPressEvent(event);
}

} // namespace lume::membership
