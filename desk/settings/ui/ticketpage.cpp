// The ticket pages of the settings window.
#include "desk/settings/ui/ticketpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/settings/ticketoptions.h"
#include "desk/settings/ui/categoryticketwindow.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {
// Builds and runs one settings page for a ticket kind, kitchen or dish, with every control held in
// members that the methods share. The constructor builds the controls and fills the printer and
// style lists; load() then copies the stored options into the controls, and save() collects them,
// checks them and writes them back. The print mode decides what is visible: nothing, the option
// fields, or the category list with a summary of the focused category. Editing a category opens a
// separate window through a replaceable opener. Printers and styles must be in their lists before
// load() runs, because it selects them by text.
const QString kStyleDesignerEntry = QStringLiteral("自定义打印样式");
}

namespace {

// Both tables below fill this struct by position, so a new member needs an entry at the same place
// in each. The tenth entry, for example, is `item`: "CB_hcfd" in the first table and "cb_ccfd" in
// the second.
struct PageNames {
    const char *mode, *panel, *printer, *model, *style, *alias, *whole, *wholeCopies, *wholeSize, *item, *itemCopies,
        *itemSize, *feed, *cut, *barcode, *save, *grid, *edit, *lbmc, *yndy, *dyjmc, *zd, *fd;
};

// Qt compares object names case-sensitively, so the mixed prefixes ("CB_", "cb_") have to stay
// exactly as spelled for lookups by name to succeed.
const PageNames kKitchenNames{"CBX_Qyhc",   "PnlHcPrintSet", "CB_hcprint", "CB_hcdyj",   "CB_hcfm",   "E_hcdyjbm",
                              "CB_hczd",    "E_hczdfs",      "cb_hczdzt",  "CB_hcfd",    "E_hcfdfs",  "cb_hcfdzt",
                              "E_hcjskh",   "CB_hcqz",       "CB_hctm",    "BtnSaveHc",  "cxGrid1DBTableView1",
                              "BtnHcUpdLb", "LblHcLbmc",     "LblHcYndy",  "LblHcDyjmc", "LblHcZd",   "LblHcFd"};
const PageNames kDishNames{"CBX_Qycc",   "PnlCcPrintSet", "CB_ccprint", "CB_ccdyj",   "CB_ccfm",  "E_ccdyjbm",
                           "cb_cczd",    "E_cczdfs",      "CB_cczdzt",  "cb_ccfd",    "E_ccfdfs", "CB_ccfdzt",
                           "E_ccjskh",   "CB_ccqz",       "CB_cctm",    "BtnSaveCc",  "cxGridDBTableView1",
                           "BtnCcUpdLb", "LblCcLbmc",     "LblCcYndy",  "LblCcDyjmc", "LblCcZd",  "LblCcFd"};

// These texts are also the stored values: save() writes the current text and load() looks for an
// exact match. Rewording an entry would leave settings saved with the old text without a
// selection.
const QStringList kSizes{QStringLiteral("普通"), QStringLiteral("倍高"), QStringLiteral("倍宽"), QStringLiteral("倍高宽")};

// Returns the widget with its concrete type, so a control can be created, named and assigned to
// its member in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// An unknown text gives index -1, which clears the selection instead of leaving the former entry
// showing a value that was not loaded.
void pickText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text, Qt::MatchExactly)); }
QString yn(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }

// Enter or a double-click on the category grid opens the focused category.
class GridKeys : public QObject {
public:
    // The grid becomes the filter's parent, so the filter lives exactly as long as the grid it
    // watches and needs no other owner.
    GridKeys(QTableWidget* grid, std::function<void()> open) : QObject(grid), m_open(std::move(open))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (isEnterPress(e)) {
            m_open();
            // Returning true swallows the key press, so the grid does not handle the same Enter as
            // well.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_open;
};

} // namespace

TicketPage::TicketPage(TicketKind kind, const QSqlDatabase& db, const QStringList& printers, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_db(db)
{
    // This has to come first: it creates the combo boxes that the following lines fill and
    // connect.
    build();
    printer->addItems(printers);
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so no
    // printer looks chosen before the user or load() picks one.
    printer->setCurrentIndex(-1);
    fillStyles(QString());
    // The activated signal fires only on the user's choice, not on setCurrentIndex, so refilling
    // the list or loading settings cannot start the designer.
    connect(style, &QComboBox::activated, this, &TicketPage::styleChosen);
    // The default opener expects a QDialog, blocks until it closes and then deletes it. An opener
    // set in its place takes over both showing the window and disposing of it.
    m_opener = [](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        d->exec();
        delete d;
    };
}

// Rebuilds the style list and selects `shown`, or nothing when it is empty or no longer present.
// The designer entry must be added last, since styleChosen() recognises it by position.
void TicketPage::fillStyles(const QString& shown)
{
    QStringList styles;
    try {
        styles = ticketStyleNames(m_db);
    } catch (const DbError&) {
        // A failed read leaves an empty list, so the page still opens and offers the designer
        // entry alone.
        styles.clear();
    }
    style->clear();
    style->addItems(styles);
    style->addItem(kStyleDesignerEntry);
    // The search runs over the styles read, not over the combo box, so the designer entry can
    // never be selected here. Both indexes agree because the styles come first in the box.
    style->setCurrentIndex(shown.isEmpty() ? -1 : styles.indexOf(shown));
}

// The last entry opens the designer; the style shown before stays chosen,
// unless the designer deleted it.
void TicketPage::styleChosen(int index)
{
    // With two styles the entries are 0 and 1 and the designer is 2, so only index 2 gets past
    // this test.
    if (index != style->count() - 1) {
        m_shownStyle = style->currentText();
        return;
    }
    if (m_styleDesigner) m_styleDesigner();
    // Refilling also moves the selection off the designer entry, even when no designer is set. If
    // "B" was shown at index 1 and the designer deleted "A" before it, "B" is found again at index
    // 0.
    fillStyles(m_shownStyle);
}

void TicketPage::build()
{
    const bool kitchen = m_kind == TicketKind::Kitchen;
    const PageNames& n = kitchen ? kKitchenNames : kDishNames;
    const QString word = kitchen ? QStringLiteral("后厨单") : QStringLiteral("划菜单");
    auto* v = new QVBoxLayout(this);
    mode = named(new QComboBox(this), n.mode);
    // The entry's index is the stored print mode: 0 off, 1 all dishes on one ticket, 2 tickets
    // split by category. The order must therefore not change.
    mode->addItems({QStringLiteral("① 停用") + word + QStringLiteral("打印功能"),
                    QStringLiteral("② 启用") + word + QStringLiteral("打印功能（所有点单菜品打印到同一张") + word
                        + QStringLiteral("中）"),
                    QStringLiteral("③ 启用") + word + QStringLiteral("打印功能（将点单菜品分类打印到不同") + word
                        + QStringLiteral("中）")});
    v->addWidget(mode);
    panel = named(new QWidget(this), n.panel);
    auto* pv = new QVBoxLayout(panel);
    subPages = new QStackedWidget(panel);
    pv->addWidget(subPages);
    v->addWidget(panel, 1);

    // Created without a parent; the stacked widget takes ownership when the page is added to it
    // further down.
    auto* fields = new QWidget;
    auto* g = new QGridLayout(fields);
    printer = named(new QComboBox(fields), n.printer);
    model = named(new QComboBox(fields), n.model);
    model->addItems({QStringLiteral("通用打印机"), QStringLiteral("厨宝CB-800")});
    style = named(new QComboBox(fields), n.style);
    alias = named(new QLineEdit(fields), n.alias);
    wholeTicket = named(new QCheckBox(kitchen ? QStringLiteral("打印到后厨整单,并且连续打印")
                                              : QStringLiteral("打印到划菜整单,并且连续打印"),
                                      fields),
                        n.whole);
    wholeCopies = named(new QLineEdit(QStringLiteral("1"), fields), n.wholeCopies);
    wholeSize = named(new QComboBox(fields), n.wholeSize);
    wholeSize->addItems(kSizes);
    itemTickets = named(new QCheckBox(QStringLiteral("打印到一菜一单,并且连续打印"), fields), n.item);
    itemCopies = named(new QLineEdit(QStringLiteral("1"), fields), n.itemCopies);
    itemSize = named(new QComboBox(fields), n.itemSize);
    itemSize->addItems(kSizes);
    feedLines = named(new QLineEdit(QStringLiteral("1"), fields), n.feed);
    cut = named(new QCheckBox(QStringLiteral("启用打印机切纸功能"), fields), n.cut);
    barcode = named(new QCheckBox(QStringLiteral("启用菜品条码打印"), fields), n.barcode);
    // Running grid row: the last widget placed in a row carries the r++, so the widgets before it
    // share the same number.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("小票打印机："), fields), r, 0);
    g->addWidget(printer, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印机品牌型号："), fields), r, 0);
    g->addWidget(model, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印样式选择："), fields), r, 0);
    g->addWidget(style, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印机别名："), fields), r, 0);
    g->addWidget(alias, r++, 1, 1, 3);
    g->addWidget(wholeTicket, r, 0);
    g->addWidget(wholeCopies, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), fields), r, 2);
    g->addWidget(wholeSize, r++, 3);
    g->addWidget(itemTickets, r, 0);
    g->addWidget(itemCopies, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), fields), r, 2);
    g->addWidget(itemSize, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("打印小票结束时空"), fields), r, 0);
    g->addWidget(feedLines, r, 1);
    g->addWidget(new QLabel(QStringLiteral("行"), fields), r++, 2);
    g->addWidget(cut, r++, 0);
    g->addWidget(barcode, r++, 0);
    // The option fields must be added first and the category list second: modeChanged() addresses
    // them as pages 0 and 1.
    subPages->addWidget(fields);

    auto* list = new QWidget;
    auto* lh = new QHBoxLayout(list);
    categories = readOnlyGrid({QStringLiteral("类别编号"), QStringLiteral("类别名称")}, list);
    categories->setObjectName(QLatin1String(n.grid));
    categories->verticalHeader()->setDefaultSectionSize(22);
    lh->addWidget(categories, 1);
    auto* side = new QVBoxLayout;
    editButton = namedButton(n.edit, QStringLiteral("修改类别打印设置 【Enter】"), list);
    side->addWidget(editButton);
    summaryName = named(new QLabel(list), n.lbmc);
    summaryPrinted = named(new QLabel(list), n.yndy);
    summaryPrinter = named(new QLabel(list), n.dyjmc);
    summaryWhole = named(new QLabel(list), n.zd);
    summaryItems = named(new QLabel(list), n.fd);
    side->addWidget(summaryName);
    const QString ticketWord = kitchen ? QStringLiteral("后厨") : QStringLiteral("划菜");
    const QList<QPair<QString, QLabel*>> rows = {{QStringLiteral("是否打印此类别："), summaryPrinted},
                                                 {QStringLiteral("小票打印机名称："), summaryPrinter},
                                                 {QStringLiteral("打印") + ticketWord + QStringLiteral("总单："), summaryWhole},
                                                 {QStringLiteral("打印") + ticketWord + QStringLiteral("分单："), summaryItems}};
    for (const auto& [caption, label] : rows) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(caption, list));
        h->addWidget(label, 1);
        side->addLayout(h);
    }
    side->addStretch();
    lh->addLayout(side);
    subPages->addWidget(list);

    // The button sits outside the panel, so it stays visible in mode 0 and switching the printing
    // off can be saved too.
    saveButton = namedButton(n.save, QStringLiteral("保存【F9】"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(saveButton);
    v->addLayout(bottom);

    connect(mode, &QComboBox::currentIndexChanged, this, &TicketPage::modeChanged);
    connect(saveButton, &QPushButton::clicked, this, &TicketPage::save);
    connect(editButton, &QPushButton::clicked, this, &TicketPage::editCategory);
    connect(categories, &QTableWidget::cellDoubleClicked, this, [this] { editCategory(); });
    // This also fires when only the column changes, and while rows are being removed and no cell
    // is current; showSummary() checks for the latter itself.
    connect(categories, &QTableWidget::currentCellChanged, this, [this] { showSummary(); });
    new GridKeys(categories, [this] { editCategory(); });
    mode->setCurrentIndex(0);
    // The mode box already stands at 0 after its items were added, so the line above emits no
    // change signal. The direct call is what hides the panel at the start.
    modeChanged(0);
}

void TicketPage::modeChanged(int m)
{
    // Any mode other than 1 or 2, including -1 for no selection, hides the whole panel.
    panel->setVisible(m == 1 || m == 2);
    subPages->setCurrentIndex(m == 2 ? 1 : 0);
}

// Overwrites whatever the controls hold with the stored options of this kind; edits not yet saved
// are lost.
void TicketPage::load()
{
    const TicketSettings s = readTicketOptions(m_kind);
    // A stored mode outside 0 to 2 is shown as 0, so a value of 5 loads as printing switched off.
    mode->setCurrentIndex(s.printMode >= 0 && s.printMode <= 2 ? s.printMode : 0);
    // Called directly because the box sends no signal when the loaded mode equals the one already
    // shown.
    modeChanged(mode->currentIndex());
    // A stored printer that is not in the list leaves the box empty, and save() would then pass on
    // an empty name.
    pickText(printer, s.Dyjmc);
    pickText(style, s.Dyys);
    // Remembered so that styleChosen() can return to this style after the designer closes.
    m_shownStyle = style->currentIndex() >= 0 ? style->currentText() : QString();
    // Unlike the other boxes, an unknown model keeps the current entry, so the box does not become
    // empty.
    if (model->findText(s.DyPpxh) >= 0) model->setCurrentIndex(model->findText(s.DyPpxh));
    wholeTicket->setChecked(s.DyZd == u"Y");
    itemTickets->setChecked(s.DyFd == u"Y");
    cut->setChecked(s.DyQz == u"Y");
    barcode->setChecked(s.DyTm == u"Y");
    wholeCopies->setText(s.DyZdSl);
    itemCopies->setText(s.DyFdSl);
    feedLines->setText(s.DyEndNull);
    alias->setText(s.DyBm);
    pickText(wholeSize, s.DyZdzt);
    pickText(itemSize, s.DyFdzt);
}

// Collects the controls into one settings value, which is checked before anything is written. A
// failed check or a failed write shows a message and returns false, and the controls keep what the
// user typed.
bool TicketPage::save()
{
    TicketSettings s;
    // An empty selection (-1) is stored as mode 0.
    s.printMode = qMax(0, mode->currentIndex());
    s.Dyjmc = printer->currentIndex() >= 0 ? printer->currentText() : QString();
    s.Dyys = style->currentIndex() >= 0 ? style->currentText() : QString();
    s.DyZd = yn(wholeTicket);
    s.DyZdSl = wholeCopies->text();
    s.DyZdzt = wholeSize->currentText();
    s.DyFd = yn(itemTickets);
    s.DyFdSl = itemCopies->text();
    s.DyFdzt = itemSize->currentText();
    s.DyEndNull = feedLines->text();
    s.DyQz = yn(cut);
    s.DyPpxh = model->currentText();
    s.DyTm = yn(barcode);
    s.DyBm = alias->text().trimmed();
    const TicketCheck check = checkTicketOptions(s);
    if (check != TicketCheck::Ok) {
        showInfo(ticketCheckMessage(m_kind, check));
        // Puts the cursor on the field the check complained about; any result not named here goes
        // to the feed lines. The casts give the branches one common pointer type.
        QWidget* focus = check == TicketCheck::NoPrinter             ? static_cast<QWidget*>(printer)
                         : check == TicketCheck::NoStyle             ? static_cast<QWidget*>(style)
                         : check == TicketCheck::WholeTicketCopies ? static_cast<QWidget*>(wholeCopies)
                         : check == TicketCheck::ItemTicketCopies  ? static_cast<QWidget*>(itemCopies)
                                                                     : static_cast<QWidget*>(feedLines);
        focus->setFocus();
        return false;
    }
    const bool kitchen = m_kind == TicketKind::Kitchen;
    if (!saveTicketOptions(m_kind, s)) {
        showInfo(kitchen ? QStringLiteral("后厨单打印设置保存失败！") : QStringLiteral("划菜单打印设置保存失败"));
        return false;
    }
    showInfo(kitchen ? QStringLiteral("后厨单打印设置保存成功") : QStringLiteral("划菜单打印设置保存成功"));
    // Runs only after the options were written, so a listener that reads them again gets the new
    // values.
    if (m_saved) m_saved();
    return true;
}

void TicketPage::loadCategories()
{
    QList<QStringList> rows;
    try {
        rows = itemCategories(m_db);
    } catch (const DbError&) {
        rows.clear();
    }
    // Dropping all rows first deletes the old items and the current cell, so selecting the first
    // cell below counts as a change even on a reload.
    categories->setRowCount(0);
    categories->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 2; ++c) categories->setItem(i, c, new QTableWidgetItem(rows.at(i).value(c)));
    if (!rows.isEmpty()) categories->setCurrentCell(0, 0);
    showSummary();
}

void TicketPage::showSummary()
{
    const int row = categories->currentRow();
    // There may be no current row, or a row whose items are not set yet while the grid is being
    // refilled.
    if (row < 0 || !categories->item(row, 0)) return;
    summaryName->setText(categories->item(row, 1)->text());
    // The number in column 0 identifies the category; the name in column 1 is for display only.
    const CategorySummary s = categorySummary(m_kind, categories->item(row, 0)->text());
    summaryPrinted->setText(s.printed);
    summaryPrinter->setText(s.printer);
    summaryWhole->setText(s.wholeTicket);
    summaryItems->setText(s.itemTickets);
}

void TicketPage::editCategory()
{
    const int row = categories->currentRow();
    if (row < 0 || !categories->item(row, 0)) return;
    QStringList printers;
    // Hands on the page's own printer list, so the category window offers the same printers in the
    // same order.
    for (int i = 0; i < printer->count(); ++i) printers << printer->itemText(i);
    auto* w = new CategoryTicketWindow(m_kind, categories->item(row, 0)->text(), categories->item(row, 1)->text(), m_db,
                                       printers, this);
    m_opener(w);
}

} // namespace lume::desk::settings
