// The guest-history dialog of the check-in window (TFlbxx).
#include "desk/checkin/ui/guesthistorydialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/checkin/arrival.h"
#include "desk/checkin/ui/dialogparts.h"
#include "foundation/base/clock.h"

namespace lume::desk::checkin {

// Searches earlier registrations and hands one of them back to the caller. Typing a keyword runs
// search, which refills the row list and then the grid from it; confirm uses the grid's cursor as
// an index into that same list, copies the record and closes the dialog. The two must therefore
// stay in the same order and be replaced together. The caller reads chosen once the dialog has
// been accepted.
struct GuestHistoryDialog::Private {
    QSqlDatabase db;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QComboBox* sexBox = nullptr;
    QLineEdit* findEdit = nullptr;
    QPushButton* findButton = nullptr;
    QTableView* grid = nullptr;
    QLabel* count = nullptr;
    // Entry n is the record shown in grid row n.
    QList<GuestRow> rows;
    // Stays empty until confirm finds a row, so a cancelled dialog yields no guest.
    std::optional<GuestRow> chosen;
};

GuestHistoryDialog::GuestHistoryDialog(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), d(new Private)
{
    d->db = db;
    setObjectName(QStringLiteral("TFlbxx"));
    setWindowTitle(QStringLiteral("来宾信息"));

    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    // The range opens on the 360 days before today, a little short of a full year.
    d->fromDate = new QDateEdit(Clock::today().addDays(-360), this);
    d->fromDate->setObjectName(QStringLiteral("DateBegin"));
    d->toDate = new QDateEdit(Clock::today(), this);
    d->toDate->setObjectName(QStringLiteral("DateEnd"));
    for (QDateEdit* e : {d->fromDate, d->toDate}) {
        e->setDisplayFormat(dateFormat);
        e->setCalendarPopup(true);
    }
    d->sexBox = new QComboBox(this);
    d->sexBox->setObjectName(QStringLiteral("comxb"));
    // The search receives the selected text itself, not an index, so changing a word here also
    // changes the filter value that is sent.
    d->sexBox->addItems({QStringLiteral("所有宾客"), QStringLiteral("男"), QStringLiteral("女")});
    d->findEdit = new QLineEdit(this);
    d->findEdit->setObjectName(QStringLiteral("ebh"));
    d->findButton = new QPushButton(QStringLiteral("确定 [F9]"), this);
    d->findButton->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a dialog are auto-default, so without this Enter in the keyword field could
    // press the button and close the dialog with the first guest.
    d->findButton->setAutoDefault(false);
    d->grid = makeListGrid(this, QStringLiteral("DBGrid1"),
                           {QStringLiteral("宾客姓名"), QStringLiteral("性别"), QStringLiteral("证件类型"),
                            QStringLiteral("证件编号"), QStringLiteral("联系电话"), QStringLiteral("单位名称"),
                            QStringLiteral("登记时间"), QStringLiteral("联系地址")},
                           true);
    d->count = new QLabel(recordCount(0), this);
    d->count->setObjectName(QStringLiteral("LblCount"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("入住时间"), this));
    bar->addWidget(d->fromDate);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(d->toDate);
    bar->addWidget(d->sexBox);
    bar->addWidget(new QLabel(QStringLiteral("查询关键字"), this));
    bar->addWidget(d->findEdit, 1);
    bar->addWidget(d->findButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(bar);
    all->addWidget(d->grid, 1);
    all->addWidget(d->count);
    resize(860, 460);

    // Only the keyword searches; the dates and the sex box take effect with it.
    connect(d->findEdit, &QLineEdit::textChanged, this, &GuestHistoryDialog::search);
    connect(d->findButton, &QPushButton::clicked, this, &GuestHistoryDialog::confirm);
    connect(d->grid, &QTableView::doubleClicked, this, &GuestHistoryDialog::confirm);
    // Owned by the dialog, the shortcut works whichever of its fields has the focus.
    new QShortcut(QKeySequence(Qt::Key_F9), this, this, &GuestHistoryDialog::confirm);
    // Fills the list before the dialog is shown; it reads the date, sex and keyword fields and
    // writes to the grid and the count, so it must come after they are made.
    search();
}

// Frees the private struct alone. The widgets it points to are children of the dialog and are
// destroyed with it.
GuestHistoryDialog::~GuestHistoryDialog() { delete d; }

std::optional<GuestRow> GuestHistoryDialog::chosen() const { return d->chosen; }

void GuestHistoryDialog::search()
{
    // Emptied before the query, so that a database error leaves an empty grid and a count of 0
    // instead of the previous result.
    d->rows.clear();
    runGuarded([this] {
        d->rows = searchGuestHistory(d->db, d->fromDate->date(), d->toDate->date(), d->sexBox->currentText(),
                                     d->findEdit->text());
    });
    QList<QStringList> cells;
    for (const GuestRow& g : d->rows)
        cells << QStringList{g.entry.name,    g.entry.sex,     g.entry.idType,
                             g.entry.idNumber, g.entry.phone,  g.entry.company,
                             dateTimeText(g.registered), g.entry.address};
    fillGrid(d->grid, cells);
    d->count->setText(recordCount(int(d->rows.size())));
}

void GuestHistoryDialog::confirm()
{
    const int row = currentRow(d->grid);
    // With an empty list the cursor row is -1 and the dialog simply stays open.
    if (row < 0 || row >= d->rows.size()) return;
    d->chosen = d->rows.at(row);
    accept();
}

} // namespace lume::desk::checkin
