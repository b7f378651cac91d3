// The member window's money and card commands: each opens its dialog on the
// selected member and shows the list again once the dialog has written.
#include <QPushButton>

#include "foundation/base/messageservice.h"
#include "foundation/ui/modalwindow.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/ui/carddialogs.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/members/ui/renewaldialog.h"
#include "membership/members/ui/topupdialog.h"

namespace lume::membership {

namespace {
// Guards and launches the window's money and card dialogs. A command stops silently without a
// current member or the needed right, and tells the user why only when the card type or chain mode
// rules it out. The dialog works on values read from the row beforehand, and its accepted signal
// leads to refresh with a member number, so a cancelled dialog leaves the list alone. Top-up and
// transfer demand the type code below; renewal, password and card change do not look at it.
const QString kStoredValueTypeCode = QStringLiteral("cz");
} // namespace

// The braces fill SelectedMember by position, so this order has to match the order of its fields.
// The row must be a real one, which the callers ensure by turning back a negative row first.
SelectedMember MemberWindow::selectedMember(int row) const
{
    const ResultRows& rows = m_members.rows();
    return SelectedMember{rows.text(row, QStringLiteral("hy_bh")).trimmed(),
                          rows.text(row, QStringLiteral("hy_mc")).trimmed(),
                          rows.text(row, QStringLiteral("hy_jb")).trimmed(),
                          rows.text(row, QStringLiteral("hy_jbbh")).trimmed(),
                          rows.text(row, QStringLiteral("hy_ckbh")).trimmed(),
                          rows.money(row, QStringLiteral("hy_kye"))};
}

void MemberWindow::topUp()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::TopUp)) return;
    // Trimmed before comparing, since a type code padded with spaces would not equal the constant
    // and a stored-value card would be turned away.
    if (m_members.rows().text(row, QStringLiteral("hy_lxbh")).trimmed() != kStoredValueTypeCode) {
        showInfo(hotel::members::moneyMsg::DiscountCardTopUp, memberMsg::Caption);
        return;
    }
    const SelectedMember member = selectedMember(row);
    auto* dialog = new TopUpDialog(m_session, member, this);
    dialog->setPrinter(m_printer);
    // The number is captured by value, so the handler does not depend on the local member still
    // existing when the dialog is accepted.
    connect(dialog, &QDialog::accepted, this, [this, number = member.number] { refresh(number); });
    showModal(dialog, m_opener);
}

void MemberWindow::renewCountCard()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::TopUp)) return;
    // Renewal shares the top-up right but is refused in chain mode, before a dialog is built.
    if (m_session.chain.on()) {
        showInfo(hotel::members::moneyMsg::ChainCountCards, memberMsg::Caption);
        return;
    }
    const SelectedMember member = selectedMember(row);
    auto* dialog = new RenewalDialog(m_session, member, this);
    dialog->setPrinter(m_printer);
    connect(dialog, &QDialog::accepted, this, [this, number = member.number] { refresh(number); });
    showModal(dialog, m_opener);
}

void MemberWindow::transfer()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::Transfer)) return;
    if (m_members.rows().text(row, QStringLiteral("hy_lxbh")).trimmed() != kStoredValueTypeCode) {
        showInfo(hotel::members::moneyMsg::DiscountCardTransfer, memberMsg::Caption);
        return;
    }
    const SelectedMember member = selectedMember(row);
    auto* dialog = new TransferDialog(m_session, member, this);
    dialog->setPrinter(m_printer);
    connect(dialog, &QDialog::accepted, this, [this, number = member.number] { refresh(number); });
    showModal(dialog, m_opener);
}

void MemberWindow::changePassword()
{
    const QString number = currentNumber();
    // Only the number is needed here, so an empty one takes the place of the row test in the other
    // commands.
    if (number.isEmpty() || !m_session.granted(right::Password)) return;
    auto* dialog = new PasswordDialog(m_session, number, this);
    connect(dialog, &QDialog::accepted, this, [this, number] { refresh(number); });
    showModal(dialog, m_opener);
}

void MemberWindow::changeCard()
{
    const int row = currentRow();
    if (row < 0 || !m_session.granted(right::CardChange)) return;
    auto* dialog = new CardChangeDialog(m_session, selectedMember(row), this);
    // The new number is known only once the dialog is accepted, so it is read from the dialog
    // then; a number captured at opening would still be the old one.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { refresh(dialog->newNumber()); });
    showModal(dialog, m_opener);
}

} // namespace lume::membership
