// The staff picker.
#include "membership/members/ui/staffpicker.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberlists.h"

namespace lume::membership {

// Lets the user pick one employee and writes the choice into a record owned by the caller. The
// constructor fills the grid and selects the first row; the button, a double click and F5 lead to
// confirm, which copies code and name and closes the dialog. That record is held by reference, so
// it must outlive the dialog, and cancelling leaves its earlier content untouched.
StaffPicker::StaffPicker(const MemberSession& session, PickedStaff& picked, QWidget* parent)
    : QDialog(parent), m_picked(picked),
      m_rows({{QStringLiteral("ygxx_bh"), QStringLiteral("员工编号")}, {QStringLiteral("ygxx_xm"), QStringLiteral("员工姓名")}})
{
    setObjectName(QStringLiteral("Tfzygw"));
    setWindowTitle(QStringLiteral("店内员工"));
    auto* group = new QGroupBox(QStringLiteral("员工信息"), this);
    m_grid = new QTableView(group);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(&m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(group))->addWidget(m_grid);
    auto* ok = new QPushButton(QStringLiteral("确定 [F5]"), this);
    ok->setObjectName(QStringLiteral("butok"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [F4]"), this);
    cancel->setObjectName(QStringLiteral("butcancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &StaffPicker::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal carries the clicked index, which Qt drops because confirm takes no argument;
    // confirm reads the grid's current row instead.
    connect(m_grid, &QTableView::doubleClicked, this, &StaffPicker::confirm);
    try {
        m_rows.setRows(staffList(session.db));
        if (m_rows.rowCount() > 0) m_grid->selectRow(0);
    } catch (const DbError& e) {
        // A failed read is reported and the dialog still opens, with an empty grid.
        showInfo(failureMessage(e, kReadFailed), QStringLiteral("提示信息"));
    }
}

void StaffPicker::confirm()
{
    // Without a current row the first one is taken. That 0 would not be valid for an empty list,
    // so the row count is tested before the row is used.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    if (m_rows.rowCount() == 0) {
        m_picked = {QStringLiteral("无"), QStringLiteral("无")};
    } else {
        // The values come from the underlying rows by column name, so they do not depend on the
        // order of the grid's columns.
        m_picked = {m_rows.rows().text(row, QStringLiteral("ygxx_bh")), m_rows.rows().text(row, QStringLiteral("ygxx_xm"))};
    }
    accept();
}

void StaffPicker::keyPressEvent(QKeyEvent* event)
{
    // Returning here keeps the handled key from QDialog, which still receives the others, Escape
    // among them.
    if (event->key() == Qt::Key_F5) return confirm();
    if (event->key() == Qt::Key_F4) return reject();
    QDialog::keyPressEvent(event);
}

} // namespace lume::membership
