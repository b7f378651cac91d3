// Handheld terminals page and dialog.
#include "settings/departments/ui/terminalspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace {

// ShowMessageKind: an empty kind informs, "err" shows an error, "a" asks.
void inform(const QString& text) { messages().show({MsgIcon::Information, QStringLiteral("提示"), text, MsgOk, MsgOk}); }
void fail(const QString& text) { messages().show({MsgIcon::Error, QStringLiteral("提示"), text, MsgOk, MsgOk}); }
// Yes is the default button; any other answer counts as no.
bool ask(const QString& text)
{
    return messages().show({MsgIcon::Question, QStringLiteral("提示"), text, MsgYes | MsgNo, MsgYes}) == MsgYes;
}

} // namespace

// Serves both adding and changing. `adding` chooses the title, whether the number can be edited
// and which field gets the focus first, and confirm passes it on so that saveTerminal knows which
// of the two to do.
TerminalDialog::TerminalDialog(SettingsSession& session, Department department, bool adding,
                               const TerminalEntry& entry, QWidget* parent)
    : QDialog(parent), m_session(session), m_department(department), m_adding(adding)
{
    setObjectName(QStringLiteral("TFzjdcbxx"));
    setWindowTitle(adding ? QStringLiteral(" 增加手持机信息") : QStringLiteral(" 修改手持机信息"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    numberEdit = new QLineEdit(entry.number, this);
    numberEdit->setObjectName(QStringLiteral("Etbh"));
    // When changing, the number tells saveTerminal which terminal is meant, so it is shown but
    // locked.
    numberEdit->setEnabled(adding);
    productEdit = new QLineEdit(entry.product, this);
    productEdit->setObjectName(QStringLiteral("EtCpbh"));
    outletBox = new QComboBox(this);
    outletBox->setObjectName(QStringLiteral("CBgzzd"));
    grid->addWidget(new QLabel(QStringLiteral("手持机|本机编号"), this), 0, 0);
    grid->addWidget(numberEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("手持机|产品编号"), this), 1, 0);
    grid->addWidget(productEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("所属营业站点"), this), 2, 0);
    grid->addWidget(outletBox, 2, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("BtnCancle", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);

    // A failed read leaves the list empty.
    try {
        for (const Outlet& o : terminalOutlets(session.db, department)) {
            // The box and OutletCodes grow together, so a box index is also the index of its code.
            // The code, not the name, identifies the outlet, which keeps two outlets of the same
            // name apart.
            outletBox->addItem(o.name);
            OutletCodes << o.code;
        }
    } catch (const DbError&) {
    }
    // Has to follow the filling, since adding the first item selects it. With codes 01 and 02, an
    // entry of 02 gives index 1; a code that is not in the list gives -1, so no outlet is chosen.
    outletBox->setCurrentIndex(entry.outlet.isEmpty() ? -1 : OutletCodes.indexOf(entry.outlet));

    connect(okButton, &QPushButton::clicked, this, &TerminalDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    enter->chain({numberEdit, productEdit, outletBox, okButton});
    // Qt calls the filter installed last first, so F9 and Esc are handled here before any filter
    // set earlier on the same widget.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    (adding ? numberEdit : productEdit)->setFocus();
}

// Passes the fields to saveTerminal and closes the dialog only when the change is done; after a
// refusal it stays open with what was typed.
void TerminalDialog::confirm()
{
    // With no outlet chosen the index is -1 and the entry carries an empty code.
    const int i = outletBox->currentIndex();
    const TerminalEntry entry{numberEdit->text(), productEdit->text(),
                              i >= 0 && i < OutletCodes.size() ? OutletCodes.at(i) : QString()};
    const TerminalChange c = saveTerminal(m_session, m_department, m_adding, entry);
    if (c.done) {
        // Emitted before the dialog closes, so the page behind it reloads first. The number is
        // trimmed because the page uses it to find the row to select.
        Q_EMIT saved(numberEdit->text().trimmed());
        accept();
        return;
    }
    // the write's own failures are errors; the tests of the entry inform
    if (c.control.isEmpty())
        fail(c.message);
    else
        inform(c.message);
    if (QWidget* w = findChild<QWidget*>(c.control)) {
        w->setFocus();
        // The refused text is selected, so that typing replaces it.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}

bool TerminalDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Both keys press the matching button instead of calling confirm or reject directly, so
    // keyboard and mouse share one path.
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

// Shows the department's terminals in a grid and lets them be added, changed, deleted and
// exported. All four actions work from m_model, and after each change the list is read again
// instead of being patched. The first read happens here, while `opener` and chooseExportFile are
// still unset; they are needed only once a dialog or an export is started.
TerminalsPage::TerminalsPage(SettingsSession& session, Department department, QWidget* parent)
    : QWidget(parent), m_session(session), m_department(department)
{
    setObjectName(kTerminalsWindow);
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button2", QStringLiteral("添加"), this);
    editButton = namedButton("Button3", QStringLiteral("修改"), this);
    deleteButton = namedButton("Button4", QStringLiteral("删除"), this);
    exportButton = namedButton("Button1", QStringLiteral("导出"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton, exportButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
    // The outlet's code, DcbYyd, gets no column of its own; add and edit read it from the model's
    // rows.
    m_model = new RowsModel({{QStringLiteral("DcbBh"), QStringLiteral("手持机 | 本机编号")},
                             {QStringLiteral("DcbCpbh"), QStringLiteral("手持机 | 产品编号")},
                             {QStringLiteral("Yyd_mc"), QStringLiteral("所属营业站点")}},
                            this);
    grid = listGrid(this, m_model, "cxGrid1");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &TerminalsPage::add);
    connect(editButton, &QPushButton::clicked, this, &TerminalsPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &TerminalsPage::remove);
    connect(exportButton, &QPushButton::clicked, this, &TerminalsPage::exportList);
    // The clicked index is not passed on: edit works on the grid's current row.
    connect(grid, &QTableView::doubleClicked, this, &TerminalsPage::edit);
    reload();
}

void TerminalsPage::reload(const QString& select)
{
    // The list's own errors leave it empty.
    try {
        m_model->setRows(terminalRows(m_session.db, m_department));
    } catch (const DbError&) {
        m_model->clear();
    }
    // Runs after a failed read too, on the emptied model. Numbers are compared with case, so a1
    // and A1 are different terminals.
    selectKeyRow(grid, m_model, QStringLiteral("DcbBh"), select, Qt::CaseSensitive);
}

void TerminalsPage::add()
{
    TerminalEntry entry;
    // the current row's outlet is offered first
    const QModelIndex i = grid->currentIndex();
    if (i.isValid()) entry.outlet = m_model->rows().text(i.row(), QStringLiteral("DcbYyd")).trimmed();
    auto* d = new TerminalDialog(m_session, m_department, true, entry, this);
    // The signal carries the saved number into reload's `select`, so the new terminal becomes the
    // current row.
    connect(d, &TerminalDialog::saved, this, &TerminalsPage::reload);
    showModal(d, opener);
}

// Opens the dialog on the current row; without one nothing happens.
void TerminalsPage::edit()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    const ResultRows& rows = m_model->rows();
    // The texts are taken before the dialog opens, because a save makes reload replace the model's
    // rows.
    const TerminalEntry entry{rows.text(i.row(), QStringLiteral("DcbBh")).trimmed(),
                              rows.text(i.row(), QStringLiteral("DcbCpbh")).trimmed(),
                              rows.text(i.row(), QStringLiteral("DcbYyd")).trimmed()};
    auto* d = new TerminalDialog(m_session, m_department, false, entry, this);
    connect(d, &TerminalDialog::saved, this, &TerminalsPage::reload);
    showModal(d, opener);
}

// Deletes the current terminal once the user agrees, naming its number in the question.
void TerminalsPage::remove()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    const QString number = m_model->rows().text(i.row(), QStringLiteral("DcbBh")).trimmed();
    if (!ask(QStringLiteral("确定要删除【手持机|本机编号】为【") + number + QStringLiteral("】的信息吗？"))) return;
    const TerminalChange c = deleteTerminal(m_session, m_department, number);
    if (!c.done) fail(c.message);
    // Reads the list again after a failure as well, so the grid shows what the database holds now.
    reload();
}

// With no rows it returns an empty string without asking for a file. Otherwise chooseExportFile is
// handed on along with the proposed file name, and the result of exportModelAs is returned.
QString TerminalsPage::exportList()
{
    if (m_model->rowCount() == 0) return {};
    return exportModelAs(this, *m_model, chooseExportFile, QStringLiteral("手持机设置信息.xls"));
}

} // namespace lume::settings
