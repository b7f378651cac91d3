// The ticket options of one item category.
#include "desk/settings/ui/categoryticketwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "desk/settings/ticketoptions.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {

// Shows and edits the ticket options of one item category in a modal-style dialog. The constructor
// builds the widgets first and then loads the stored section into them; saving collects the
// widgets into a fresh TicketSettings and hands it to saveCategoryTicketOptions. The master check
// box enables or disables the whole options panel. Whether the barcode box is hidden is part of
// the data as well, since it decides if the barcode setting may be saved as on.
template <class W>
W* called(W* w, const char* name)
{
    // The widget comes back with its own type, so creating, naming and storing it fit in one
    // expression.
    w->setObjectName(QLatin1String(name));
    return w;
}

// Starts at "1" until load() puts the stored text in.
QLineEdit* countEdit(const char* name, QWidget* parent)
{
    auto* e = called(new QLineEdit(QStringLiteral("1"), parent), name);
    // The pattern also matches empty text, so a field can be left blank. A validator restricts
    // typing but not setText, so load() can still show whatever the file holds. The edit owns the
    // validator.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Text that is not in the list gives index -1, which leaves the box with nothing selected rather
// than on a wrong entry.
void chooseText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text, Qt::MatchExactly)); }
// Produces the "Y"/"N" form in which the INI keys hold a tick.
QString tick(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

CategoryTicketWindow::CategoryTicketWindow(TicketKind kind, const QString& code, const QString& name,
                                           const QSqlDatabase& db, const QStringList& printers, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_db(db), m_code(code), m_name(name)
{
    setObjectName(QStringLiteral("TFspdy"));
    setWindowTitle(kind == TicketKind::Kitchen ? QStringLiteral("后厨单分类打印设置")
                                               : QStringLiteral("划菜单分类打印设置"));
    // Must run before the labels are set and before load(), because it creates every widget they
    // use.
    build(printers);
    codeLabel->setText(code);
    nameLabel->setText(name);
    load();
}

void CategoryTicketWindow::build(const QStringList& printers)
{
    const bool kitchen = m_kind == TicketKind::Kitchen;
    auto* v = new QVBoxLayout(this);
    printingBox = called(new QCheckBox(QStringLiteral("启用此类别打印功能"), this), "CBX_Lxprint");
    v->addWidget(printingBox);
    auto* ids = new QHBoxLayout;
    codeLabel = called(new QLabel(this), "Lab_lbid");
    nameLabel = called(new QLabel(this), "Lab_lbname");
    ids->addWidget(new QLabel(QStringLiteral("类别编号:"), this));
    ids->addWidget(codeLabel);
    ids->addWidget(new QLabel(QStringLiteral("类别名称:"), this));
    ids->addWidget(nameLabel, 1);
    v->addLayout(ids);

    // Everything the master switch governs sits on this one panel, so a single setEnabled covers
    // it. The switch, the category labels and the buttons stay outside and remain usable.
    optionsPanel = called(new QWidget(this), "Panel1");
    auto* g = new QGridLayout(optionsPanel);
    printerBox = called(new QComboBox(optionsPanel), "Cbx_FlPrint");
    printerBox->addItems(printers);
    layoutBox = called(new QComboBox(optionsPanel), "Cbx_FlFm");
    aliasEdit = called(new QLineEdit(optionsPanel), "EtPrintBM");
    wholeTicketBox = called(new QCheckBox(kitchen ? QStringLiteral("打印到后厨整单,并且连续打印")
                                              : QStringLiteral("打印到传菜整单,并且连续打印"),
                                      optionsPanel),
                        "Check_FlZd");
    wholeCopiesEdit = countEdit("Et_FlZdFs", optionsPanel);
    wholeFontBox = called(new QComboBox(optionsPanel), "Cbx_FlZdZt");
    itemTicketsBox = called(new QCheckBox(QStringLiteral("打印到一菜一单,并且连续打印"), optionsPanel), "Check_FlFd");
    itemCopiesEdit = countEdit("Et_FlFdFs", optionsPanel);
    itemFontBox = called(new QComboBox(optionsPanel), "Cbx_FlFdZt");
    // The chosen words themselves are stored and matched again by load(), so rewording an entry
    // would leave existing settings unselected.
    for (QComboBox* c : {wholeFontBox, itemFontBox})
        c->addItems({QStringLiteral("普通"), QStringLiteral("倍高"), QStringLiteral("倍宽"), QStringLiteral("倍高宽")});
    feedLinesEdit = countEdit("Et_FlEndNull", optionsPanel);
    cutPaperBox = called(new QCheckBox(QStringLiteral("启用打印机切纸功能"), optionsPanel), "Check_FlQz");
    printerModelBox = called(new QComboBox(optionsPanel), "ComboBoxFlxh");
    // The order counts: the barcode is tied to index 1, the second entry, both in the handler
    // below and in load(). Insert new models after it or change both tests.
    printerModelBox->addItems({QStringLiteral("通用打印机"), QStringLiteral("厨宝CB-800")});
    barcodeBox = called(new QCheckBox(QStringLiteral("启用打印菜品条码功能"), optionsPanel), "Check_Fltm");
    // Stays hidden until the second model is picked or loaded; saveAndClose() relies on this
    // hidden state.
    barcodeBox->hide();
    // The current grid row; the last widget placed in a row advances it with r++.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("小票打印机："), optionsPanel), r, 0);
    g->addWidget(printerBox, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印样式选择："), optionsPanel), r, 0);
    g->addWidget(layoutBox, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印机别名："), optionsPanel), r, 0);
    g->addWidget(aliasEdit, r++, 1, 1, 3);
    g->addWidget(wholeTicketBox, r, 0);
    g->addWidget(wholeCopiesEdit, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), optionsPanel), r, 2);
    g->addWidget(wholeFontBox, r++, 3);
    g->addWidget(itemTicketsBox, r, 0);
    g->addWidget(itemCopiesEdit, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), optionsPanel), r, 2);
    g->addWidget(itemFontBox, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("打印小票结束时空"), optionsPanel), r, 0);
    g->addWidget(feedLinesEdit, r, 1);
    g->addWidget(new QLabel(QStringLiteral("行"), optionsPanel), r++, 2);
    g->addWidget(cutPaperBox, r++, 0);
    g->addWidget(new QLabel(QStringLiteral("打印机品牌型号: "), optionsPanel), r, 0);
    g->addWidget(printerModelBox, r++, 1, 1, 3);
    g->addWidget(barcodeBox, r++, 0);
    v->addWidget(optionsPanel);

    auto* buttons = new QHBoxLayout;
    saveButton = namedButton("BtnOk", QStringLiteral("保存[F9]"), this);
    cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    // The Enter order follows the layout from top to bottom; the master switch and the barcode box
    // are not part of it.
    enter->chain({printerBox, layoutBox, aliasEdit, wholeTicketBox, wholeCopiesEdit, wholeFontBox, itemTicketsBox,
                  itemCopiesEdit, itemFontBox, feedLinesEdit, cutPaperBox, printerModelBox});
    // toggled also fires when code changes the box, so the panel follows load() as well as the
    // user.
    connect(printingBox, &QCheckBox::toggled, optionsPanel, &QWidget::setEnabled);
    // only the user's choice offers or withdraws the barcode
    connect(printerModelBox, &QComboBox::activated, this, [this](int i) { barcodeBox->setVisible(i == 1); });
    // The returned bool is dropped here; after a refusal the dialog simply stays open.
    connect(saveButton, &QPushButton::clicked, this, &CategoryTicketWindow::saveAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Matches the unticked master switch, which has sent no toggled signal yet.
    optionsPanel->setEnabled(false);
}

void CategoryTicketWindow::load()
{
    QStringList styles;
    try {
        // A database error must not keep the window from opening, so it ends in an empty style
        // list and the INI options are still loaded.
        styles = ticketStyleNames(m_db);
    } catch (const DbError&) {
        styles.clear();
    }
    // The styles have to be in the box before chooseText looks for the stored one.
    layoutBox->addItems(styles);
    const TicketSettings s = readCategoryTicketOptions(m_kind, m_code);
    printingBox->setChecked(s.categorySwitch == u"Y");
    // Set directly because setChecked sends no signal when the state does not change, as with a
    // category that is off.
    optionsPanel->setEnabled(printingBox->isChecked());
    wholeTicketBox->setChecked(s.DyZd == u"Y");
    itemTicketsBox->setChecked(s.DyFd == u"Y");
    cutPaperBox->setChecked(s.DyQz == u"Y");
    barcodeBox->setChecked(s.DyTm == u"Y");
    wholeCopiesEdit->setText(s.DyZdSl);
    itemCopiesEdit->setText(s.DyFdSl);
    feedLinesEdit->setText(s.DyEndNull);
    aliasEdit->setText(s.DyBm);
    // A stored printer that is not among those passed in leaves the box empty, and saving then
    // asks for one.
    chooseText(printerBox, s.Dyjmc);
    chooseText(layoutBox, s.Dyys);
    chooseText(wholeFontBox, s.DyZdzt);
    chooseText(itemFontBox, s.DyFdzt);
    chooseText(printerModelBox, s.DyPpxh);
    // the barcode is offered for the stored model too, so it is saved as read
    barcodeBox->setVisible(printerModelBox->currentIndex() == 1);
}

bool CategoryTicketWindow::saveAndClose()
{
    // The code is the section name in the file, so a blank one is refused before anything is
    // written.
    if (m_code.trimmed().isEmpty()) {
        showInfo(QStringLiteral("商品类别编号异常,保存失败！"));
        return false;
    }
    if (m_name.trimmed().isEmpty()) {
        showInfo(QStringLiteral("商品类别名称异常,保存失败！"));
        return false;
    }
    // Starts from a new object rather than the loaded one. With the category switched off only the
    // switch is filled in, which is all the save then uses.
    TicketSettings s;
    s.categorySwitch = printingBox->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    if (printingBox->isChecked()) {
        // Index -1 means no selection, for instance when the stored printer was not found. The
        // focus moves to the box so that the user can choose at once.
        if (printerBox->currentIndex() < 0 || printerBox->currentText().isEmpty()) {
            showInfo(QStringLiteral("请指定打印机！"));
            printerBox->setFocus();
            return false;
        }
        s.Dyjmc = printerBox->currentText();
        // A missing style does not stop the save, unlike a missing printer; it is stored as empty
        // text.
        s.Dyys = layoutBox->currentIndex() >= 0 ? layoutBox->currentText() : QString();
        s.DyZd = tick(wholeTicketBox);
        s.DyZdSl = wholeCopiesEdit->text();
        s.DyZdzt = wholeFontBox->currentText();
        s.DyFd = tick(itemTicketsBox);
        s.DyFdSl = itemCopiesEdit->text();
        s.DyFdzt = itemFontBox->currentText();
        s.DyEndNull = feedLinesEdit->text();
        s.DyQz = tick(cutPaperBox);
        s.DyPpxh = printerModelBox->currentText();
        s.DyTm = tick(barcodeBox);
        s.DyBm = aliasEdit->text().trimmed();
    }
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the dialog is not on screen, and a ticked barcode would then be lost.
    if (!saveCategoryTicketOptions(m_kind, m_code, s, !barcodeBox->isHidden())) {
        showError(QStringLiteral("保存失败！"));
        return false;
    }
    // Closes only after the write succeeded, so a failed save keeps the entries on screen.
    accept();
    return true;
}

void CategoryTicketWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        // Going through click() gives the key the same path as the mouse, and a disabled button
        // ignores it.
        saveButton->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        cancelButton->click();
        return;
    }
    // Swallowed here because QDialog would otherwise press its default button on Enter, which
    // could save or close while the user is only moving between fields.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

} // namespace lume::desk::settings
