// Customers, blacklist and the customer dialog.
#include "reservations/customers/ui/customerswindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/customers/customers.h"

namespace lume::reservations {

// Builds the customer dialog and the customer window with its two tabs. In the window, find()
// reads the tab in view, the period, the sex and the search text, and refills the model behind
// that tab. The actions on a row take the customer number from the grid's current row, and
// blacklisting, unblacklisting and deleting ask first, then search again so that the grid follows
// the database. Adding and changing go through openDialog, and an accepted dialog leads back to
// the first tab and a new search. Both classes keep a reference to the RunValues, which must
// outlive them.
CustomerDialog::CustomerDialog(const RunValues& run, const CustomerFields& f, QWidget* parent)
    : QDialog(parent), m_run(run), m_number(f.number)
{
    setObjectName(QStringLiteral("TFaddBkxx"));
    setWindowTitle(f.number.isEmpty() ? QStringLiteral("增加客户信息") : QStringLiteral("修改客户信息"));
    // The dialog deletes itself once closed, so it has to be created with new and must not be used
    // after accept() or reject().
    setAttribute(Qt::WA_DeleteOnClose);
    m_phone = new QLineEdit(f.phone, this);
    m_phone->setObjectName(QStringLiteral("EdtLxdh"));
    m_name = new QLineEdit(f.name, this);
    m_name->setObjectName(QStringLiteral("EdtKhxm"));
    // The two radio buttons exclude each other because they share this dialog as parent; no button
    // group is set up. Giving one of them another parent would let both be checked.
    m_male = new QRadioButton(QStringLiteral("男"), this);
    m_male->setObjectName(QStringLiteral("RbMale"));
    m_female = new QRadioButton(QStringLiteral("女"), this);
    m_female->setObjectName(QStringLiteral("RbFemale"));
    (f.sex == u"女" ? m_female : m_male)->setChecked(true);
    m_company = new QLineEdit(f.company, this);
    m_company->setObjectName(QStringLiteral("EdtDwmc"));
    m_remark = new QLineEdit(f.remark, this);
    m_remark->setObjectName(QStringLiteral("EdtBz"));
    auto* form = new QFormLayout;
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_phone);
    phoneRow->addWidget(new QLabel(QStringLiteral("(唯一)"), this));
    form->addRow(QStringLiteral("联系电话"), phoneRow);
    form->addRow(QStringLiteral("客户姓名"), m_name);
    auto* sex = new QHBoxLayout;
    sex->addWidget(m_male);
    sex->addWidget(m_female);
    form->addRow(QStringLiteral("性    别"), sex);
    form->addRow(QStringLiteral("单位名称"), m_company);
    form->addRow(QStringLiteral("备注信息"), m_remark);
    auto* saveButton = keyOnlyButton("BtnSave", QStringLiteral("保存[F9]"), this);
    auto* cancelButton = keyOnlyButton("BtnCancel", QStringLiteral("取消[ESC]"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    // This order differs from the form: company comes before the sex buttons here, although the
    // form shows sex above company.
    enter->chain({m_phone, m_name, m_company, m_male, m_remark, saveButton});
}

// Collects the fields and hands them to saveCustomer, which decides whether they are acceptable.
// The dialog closes only on success; on a refusal it stays open with the input kept and answers
// false.
bool CustomerDialog::save()
{
    CustomerFields f;
    // The number is not editable; it is carried from the constructor, and an empty one marks a new
    // customer.
    f.number = m_number;
    f.phone = m_phone->text();
    f.name = m_name->text();
    f.sex = m_female->isChecked() ? QStringLiteral("女") : QStringLiteral("男");
    f.company = m_company->text();
    f.remark = m_remark->text();
    const CustomerOutcome out = saveCustomer(m_run, f);
    if (!out.ok) {
        // A refusal that names a field is shown as information, because the operator can correct
        // it here; one without a field is shown as an error.
        if (out.focus == CustomerOutcome::None) showError(out.message);
        else showInfo(out.message);
        if (out.focus == CustomerOutcome::Phone) {
            m_phone->setFocus();
            // The whole number is selected so that typing replaces it at once.
            m_phone->selectAll();
        } else if (out.focus == CustomerOutcome::Name) {
            m_name->setFocus();
        } else if (out.focus == CustomerOutcome::Company) {
            m_company->setFocus();
        } else if (out.focus == CustomerOutcome::Remark) {
            m_remark->setFocus();
        }
        return false;
    }
    accept();
    return true;
}

void CustomerDialog::keyPressEvent(QKeyEvent* event)
{
    // F9 is consumed here. Other keys must reach QDialog, which among other things closes the
    // dialog on Escape.
    if (event->key() == Qt::Key_F9) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// Lists the columns both grids share, the address last; only the first tab asks for the
// registration time. The models' rows are also read for fields that have no column here, such as
// cust_bh and cust_bz.
QList<ColumnSpec> customerColumns(bool withRegistration)
{
    QList<ColumnSpec> c = {{QStringLiteral("cust_xm"), QStringLiteral("宾客姓名")},
                           {QStringLiteral("cust_xb"), QStringLiteral("性别")},
                           {QStringLiteral("cust_lxdh"), QStringLiteral("联系电话")},
                           {QStringLiteral("cust_dwmc"), QStringLiteral("单位名称")},
                           {QStringLiteral("cust_zj"), QStringLiteral("证件类型")},
                           {QStringLiteral("cust_zjbh"), QStringLiteral("证件编号")}};
    if (withRegistration) c << ColumnSpec{QStringLiteral("cust_djnow"), QStringLiteral("登记时间"), ColumnFormat::DateTime};
    c << ColumnSpec{QStringLiteral("cust_dz"), QStringLiteral("联系地址")};
    return c;
}

} // namespace

CustomersWindow::CustomersWindow(const RunValues& run, QWidget* parent) : QDialog(parent), m_run(run)
{
    setObjectName(QStringLiteral("Tfbkxx"));
    setWindowTitle(QStringLiteral("客户信息管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));

    // the first tab
    auto* first = new QWidget(m_tabs);
    auto* firstLayout = new QVBoxLayout(first);
    auto* firstBar = new QHBoxLayout;
    // Creates a button and appends it to the given bar, so the order of the calls below is the
    // order on screen.
    const auto button = [](const char* name, const char* text, QWidget* parent, QHBoxLayout* bar) {
        auto* b = namedButton(name, QString::fromUtf8(text), parent);
        bar->addWidget(b);
        return b;
    };
    connect(button("BtnAdd", "添加", first, firstBar), &QPushButton::clicked, this, &CustomersWindow::addCustomer);
    connect(button("BtnEdit", "修改", first, firstBar), &QPushButton::clicked, this, &CustomersWindow::changeCustomer);
    connect(button("BtnHmd", "入黑名单", first, firstBar), &QPushButton::clicked, this, &CustomersWindow::blacklistSelected);
    connect(button("BtnDel", "删除", first, firstBar), &QPushButton::clicked, this, &CustomersWindow::deleteSelected);
    connect(button("BtnDc", "导出", first, firstBar), &QPushButton::clicked, this, &CustomersWindow::exportTab);
    firstBar->addStretch();
    firstLayout->addLayout(firstBar);
    m_customers = new RowsModel(customerColumns(true), this);
    m_customerGrid = addListGrid(first, QStringLiteral("cxGrid1"), m_customers);
    // Without this policy the grid would not emit customContextMenuRequested, and the menu below
    // would never open.
    m_customerGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_customerGrid);
    connect(menu->addAction(QStringLiteral("显示照片")), &QAction::triggered, this, &CustomersWindow::showPhoto);
    connect(menu->addAction(QStringLiteral("入黑名单")), &QAction::triggered, this, &CustomersWindow::blacklistSelected);
    connect(menu->addAction(QStringLiteral("删    除")), &QAction::triggered, this, &CustomersWindow::deleteSelected);
    // A scroll area reports the position relative to its viewport, so the viewport does the
    // mapping; mapping from the grid would shift the menu by the header and frame.
    connect(m_customerGrid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(m_customerGrid->viewport()->mapToGlobal(p)); });
    firstLayout->addWidget(m_customerGrid, 1);
    m_tabs->addTab(first, QStringLiteral("客户信息"));

    // the blacklist
    auto* second = new QWidget(m_tabs);
    auto* secondLayout = new QVBoxLayout(second);
    auto* secondBar = new QHBoxLayout;
    connect(button("BtnHmdDel", "删除", second, secondBar), &QPushButton::clicked, this, &CustomersWindow::unblacklistSelected);
    connect(button("BtnHmdDc", "导出", second, secondBar), &QPushButton::clicked, this, &CustomersWindow::exportTab);
    secondBar->addStretch();
    secondLayout->addLayout(secondBar);
    m_blacklist = new RowsModel(customerColumns(false), this);
    m_blacklistGrid = addListGrid(second, QStringLiteral("cxGrid2"), m_blacklist);
    secondLayout->addWidget(m_blacklistGrid, 1);
    m_tabs->addTab(second, QStringLiteral("黑名单信息"));

    // the search panel, for the tab in view
    auto* panelWidget = new QWidget(this);
    auto* panel = new QVBoxLayout(panelWidget);
    // The callback only runs find() later. find() also reads the sex box and the text field, which
    // are created further down, so no search may start before they exist.
    m_period = addPeriodBox(this, panel, QString(), PeriodCaptions{QStringLiteral("登记时间："), QStringLiteral("至："), QStringLiteral("查询")},
                            allPresets(), [this] { find(); });
    m_period.setRange(DayRange::days(Clock::today(), Clock::today()));
    panel->addWidget(new QLabel(QStringLiteral("性    别"), panelWidget));
    m_sex = new QComboBox(panelWidget);
    m_sex->setObjectName(QStringLiteral("CbxXb"));
    m_sex->addItems({QStringLiteral("所有宾客"), QStringLiteral("男"), QStringLiteral("女")});
    panel->addWidget(m_sex);
    panel->addWidget(new QLabel(QStringLiteral("姓名、证件编号、电话..."), panelWidget));
    m_text = new QLineEdit(panelWidget);
    m_text->setObjectName(QStringLiteral("EtFind"));
    panel->addWidget(m_text);
    panel->addStretch();

    // The label is a child of the window and is destroyed with it, but the Tool flag makes it a
    // small window of its own, outside the layout.
    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("PanelPhoto"));
    m_photo->setWindowFlags(Qt::Tool);
    m_photo->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(panelWidget);
    // Connected only after both tabs were added: adding the first tab already changes the current
    // index, and an earlier connection would search with controls that do not exist yet. Switching
    // to the blacklist sets the period to all time, while switching back searches with the period
    // as it stands.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) m_period.apply(DatePreset::AllTime);
        else find();
    });
    openDialog = [this](const CustomerFields& f) {
        auto* d = new CustomerDialog(m_run, f, this);
        connect(d, &QDialog::accepted, this, [this] {
            // Changing the tab emits a signal only when the index really changes. With the first
            // tab already in view nothing would be searched, hence the explicit find() after it.
            m_tabs->setCurrentIndex(0);
            find();
        });
        // open() returns at once, so the result arrives through the accepted signal and not
        // through a return value.
        d->open();
    };
    resize(1100, 600);
    m_period.apply(DatePreset::AllTime);
}

// Picks the filter and the target model from the same tab index, so blacklisted guests go to the
// second grid and the others to the first. The other tab's model stays as it was.
void CustomersWindow::find()
{
    using hotel::customers::Listed;
    const bool blacklist = m_tabs->currentIndex() == 1;
    hotel::customers::CustomerFilter f;
    f.listed = blacklist ? Listed::OnBlacklist : Listed::OffBlacklist;
    f.range = m_period.range();
    f.sex = m_sex->currentText();
    f.text = m_text->text();
    RowsModel* model = blacklist ? m_blacklist : m_customers;
    try {
        model->setRows(hotel::customers::findCustomers(m_run.db, f));
    } catch (const DbError&) {
        // The old rows are dropped, since they would otherwise pass for the result of the new
        // filter.
        model->clear();
        showError(kReadFailed);
    }
}

// A guest gone meanwhile simply leaves the list that is searched next.
void CustomersWindow::setBlacklistedAndFind(const QString& number, bool on)
{
    // The search runs after a refusal too, so the grid shows the current state either way.
    const CustomerOutcome out = setBlacklisted(m_run, number, on);
    if (!out.ok) showInfo(out.message, QStringLiteral("提示"));
    find();
}

// Gives the customer number of the current row in the chosen grid, or an empty string without one.
// Callers take the empty string as nothing to do.
QString CustomersWindow::selectedNumber(bool blacklistTab) const
{
    const QTableView* grid = blacklistTab ? m_blacklistGrid : m_customerGrid;
    const RowsModel* model = blacklistTab ? m_blacklist : m_customers;
    const int row = grid->currentIndex().row();
    // With no current cell the row is -1.
    if (row < 0 || row >= model->rowCount()) return {};
    return model->rows().text(row, QStringLiteral("cust_bh"));
}

void CustomersWindow::addCustomer() { openDialog(CustomerFields{}); }

// Fills the dialog from the rows of the last search, without reading the database again. It uses
// the first grid, whichever tab is in view.
void CustomersWindow::changeCustomer()
{
    const int row = m_customerGrid->currentIndex().row();
    if (row < 0 || row >= m_customers->rowCount()) return;
    const ResultRows& r = m_customers->rows();
    CustomerFields f;
    f.number = r.text(row, QStringLiteral("cust_bh"));
    f.name = r.text(row, QStringLiteral("cust_xm"));
    f.phone = r.text(row, QStringLiteral("cust_lxdh"));
    f.company = r.text(row, QStringLiteral("cust_dwmc"));
    f.remark = r.text(row, QStringLiteral("cust_bz"));
    // Only an exact 男 opens as male; another value, an empty one included, opens as 女.
    f.sex = r.text(row, QStringLiteral("cust_xb")) == u"男" ? QStringLiteral("男") : QStringLiteral("女");
    openDialog(f);
}

void CustomersWindow::blacklistSelected()
{
    const QString number = selectedNumber(false);
    if (number.isEmpty()) return;
    if (!askYesNo(QStringLiteral("确定将此宾客加入黑名单吗？"), QStringLiteral("提示信息"))) return;
    setBlacklistedAndFind(number, true);
}

void CustomersWindow::deleteSelected()
{
    const QString number = selectedNumber(false);
    if (number.isEmpty()) return;
    if (!askYesNo(QStringLiteral("确定将此宾客信息删除吗？"), QStringLiteral("提示信息"))) return;
    const CustomerOutcome out = deleteCustomer(m_run, number);
    // The caption is chosen by comparing the message text, so deleteCustomer has to return
    // kNoRight unchanged for a missing right to appear under the system caption.
    if (!out.ok) showInfo(out.message, out.message == kNoRight ? kSystemCaption : QStringLiteral("提示"));
    find();
}

void CustomersWindow::unblacklistSelected()
{
    const QString number = selectedNumber(true);
    if (number.isEmpty()) return;
    if (!askYesNo(QStringLiteral("确定将此宾客从黑名单中删除吗？"), QStringLiteral("提示信息"))) return;
    setBlacklistedAndFind(number, false);
}

// Shows the selected guest's photo in the tool window. No photo, a failed read and undecodable
// data all end the same way: the window is hidden, so the previous guest's picture does not stay
// up.
void CustomersWindow::showPhoto()
{
    const QString number = selectedNumber(false);
    if (number.isEmpty()) return;
    QByteArray data;
    try {
        data = hotel::customers::customerPhoto(m_run.db, number);
    } catch (const DbError&) {
        // an unreadable photo is shown as none
    }
    QImage image;
    // JPEG is tried first; if that fails, Qt detects the format from the data.
    if (data.isEmpty() || (!image.loadFromData(data, "JPEG") && !image.loadFromData(data))) {
        m_photo->hide();
        return;
    }
    m_photo->setPixmap(QPixmap::fromImage(image));
    // The label is in no layout, so it must be resized to each new picture.
    m_photo->adjustSize();
    m_photo->show();
}

// Exports the loaded rows of the tab in view, not a fresh search; an empty list ends without
// asking for a file.
void CustomersWindow::exportTab()
{
    const bool black = m_tabs->currentIndex() == 1;
    const RowsModel* model = black ? m_blacklist : m_customers;
    if (model->rowCount() == 0) return;
    exportModelAs(this, *model, exportFileChooser,
                  black ? QStringLiteral("黑名单信息.xls") : QStringLiteral("入住宾客信息.xls"), {}, model->numberColumns());
}

} // namespace lume::reservations
