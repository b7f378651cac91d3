// The settings window's receipt page: options, layout designer and preview.
#include "desk/settings/ui/receiptpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "desk/settings/receiptoptions.h"
#include "desk/settings/ui/layoutnamedialog.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {

// Runs the receipt settings page: a print mode selects which sub-page is shown, and a designer
// sub-page edits the layouts kept in the database. load() and save() exchange the widgets with the
// stored receipt options, while the layouts are saved separately by the designer's own buttons.
// The designer's widgets are the working copy of a layout: choosing a layout fills them, draft()
// reads them back, and both the preview and the saving of a layout start from that draft. The
// entry named here is no layout; it stands last in the receipt list and opens the designer.
const QString kCustomLayout = QStringLiteral("自定义打印样式");
const QString kSaved = QStringLiteral("保存成功！");
const QString kInfoCaption = QStringLiteral("信息提示");

// The pattern also accepts an empty edit, so emptiness has to be checked elsewhere. It limits what
// the user types; text put in with setText(), such as a stored value, is not filtered.
QLineEdit* digitEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QComboBox* choiceList(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QCheckBox* box(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The stem of an item's edit names: "zdbs" -> "Zdbs".
QString stem(const QString& key) { return key.left(1).toUpper() + key.mid(1); }

// Selects the entry equal to `text`, none when there is none.
void selectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text, Qt::MatchExactly)); }

// Leaving a count edit with a value it refuses: the message, and the focus back.
class LeaveCheck : public QObject {
public:
    // The check is a child of the edit it watches, so it is deleted together with it and callers
    // need not keep the pointer.
    LeaveCheck(QLineEdit* edit, std::function<bool(const QString&)> valid, QString message, QString caption)
        : QObject(edit), m_edit(edit), m_valid(std::move(valid)), m_message(std::move(message)),
          m_caption(std::move(caption))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A hidden edit is not checked, so switching to another sub-page does not raise the
        // message. m_busy covers the time the message is open, when moving the focus can send
        // another FocusOut to the same edit and would show the message twice.
        if (watched == m_edit && e->type() == QEvent::FocusOut && !m_busy && m_edit->isVisible()
            && !m_valid(m_edit->text())) {
            m_busy = true;
            showInfo(m_message, m_caption);
            m_edit->setFocus();
            m_edit->selectAll();
            m_busy = false;
        }
        // The event is passed on in either case, because the edit must handle its own loss of
        // focus.
        return false;
    }

private:
    QLineEdit* m_edit;
    std::function<bool(const QString&)> m_valid;
    QString m_message;
    QString m_caption;
    bool m_busy = false;
};

} // namespace

// build() has to come first, as it creates the printer list filled here. Adding entries to an
// empty list selects the first one, so the selection is then cleared and no printer looks chosen
// until load() or the user sets one.
ReceiptPage::ReceiptPage(const QSqlDatabase& db, const QString& operatorCode, const QStringList& printers,
                         QWidget* parent)
    : QWidget(parent), m_db(db), m_operator(operatorCode)
{
    build();
    printerBox->addItems(printers);
    printerBox->setCurrentIndex(-1);
    // Asks for a new layout name. A cancelled dialog gives an empty string, which
    // saveLayoutAsClicked() takes as a request to stop.
    m_askName = [this] {
        LayoutNameDialog dialog(m_db, this);
        return dialog.exec() == QDialog::Accepted ? dialog.acceptedName() : QString();
    };
}

void ReceiptPage::build()
{
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    printModeBox = choiceList("CBX_Qy",
                        {QStringLiteral("① 停用账单打印功能"), QStringLiteral("② 启用小票打印机打印账单"),
                         QStringLiteral("③ 启用票据打印机打印账单")},
                        this);
    top->addWidget(printModeBox);
    saveButton = namedButton("BtnSave", QStringLiteral("保存【F9】"), this);
    top->addStretch();
    top->addWidget(saveButton);
    v->addLayout(top);

    auto* body = new QHBoxLayout;
    settingsPanel = new QWidget(this);
    settingsPanel->setObjectName(QStringLiteral("PnlZddysz"));
    auto* pv = new QVBoxLayout(settingsPanel);
    pv->setContentsMargins(0, 0, 0, 0);
    subPages = new QStackedWidget(settingsPanel);
    subPages->setObjectName(QStringLiteral("subPages"));
    // The receipt page must be built before the report page, whose Enter chain uses cutPaperBox, a
    // widget created here.
    receiptSubPage = buildReceiptSubPage();
    reportSubPage = buildReportSubPage();
    designerSubPage = buildDesignerSubPage();
    subPages->addWidget(receiptSubPage);
    subPages->addWidget(reportSubPage);
    subPages->addWidget(designerSubPage);
    pv->addWidget(subPages);
    body->addWidget(settingsPanel, 1);
    body->addWidget(buildPreviewPanel());
    v->addLayout(body, 1);

    // activated is emitted for a choice by the user and not for setCurrentIndex(). Code that sets
    // the mode, such as load(), therefore calls modeChanged() itself.
    connect(printModeBox, &QComboBox::activated, this, [this](int i) { modeChanged(i, true); });
    connect(saveButton, &QPushButton::clicked, this, &ReceiptPage::save);
    // the design state: mode 0, the settings panel hidden
    printModeBox->setCurrentIndex(0);
    settingsPanel->hide();
}

QWidget* ReceiptPage::buildReceiptSubPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabXpdy"));
    auto* g = new QGridLayout(page);
    int r = 0;
    // Places one captioned row and moves r on, so the order of the calls further down is the order
    // on the page.
    auto row = [&](const QString& caption, QWidget* w, QWidget* hint = nullptr) {
        g->addWidget(new QLabel(caption, page), r, 0);
        g->addWidget(w, r, 1);
        if (hint) g->addWidget(hint, r, 2);
        ++r;
    };
    auto hint = [&](const char* name) {
        auto* l = new QLabel(QStringLiteral("(不超过32个字符)"), page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    layoutBox = choiceList("com_fm", {}, page);
    printerBox = choiceList("com_printer", {}, page);
    // a CUPS queue from the list, or a printer typed by name: socket://host:9100,
    // a device such as /dev/usb/lp0, or any name the file holds
    printerBox->setEditable(true);
    // Typed printer names stay in the edit field and are not added to the list; save() reads them
    // through currentText().
    printerBox->setInsertPolicy(QComboBox::NoInsert);
    headerEdit = new QLineEdit(QStringLiteral("        ##大酒楼"), page);
    headerEdit->setObjectName(QStringLiteral("Et1"));
    footerEdit1 = new QLineEdit(QStringLiteral("订座电话：12345678"), page);
    footerEdit1->setObjectName(QStringLiteral("et2"));
    footerEdit2 = new QLineEdit(QStringLiteral("欢迎下次光临 ## 大酒楼"), page);
    footerEdit2->setObjectName(QStringLiteral("et3"));
    footerEdit3 = new QLineEdit(QStringLiteral("##餐饮管理系统"), page);
    footerEdit3->setObjectName(QStringLiteral("et4"));
    headerHint = hint("lbl_bt1");
    footerHint1 = hint("lbl_bt2");
    footerHint2 = hint("lbl_jz1");
    footerHint3 = hint("lbl_jz2");
    // Stored by its text and matched exactly when loaded, so rewording an entry makes stored
    // settings show no selection. The printer model list works the same way.
    headerFontBox = choiceList("cmb_zt", {"普通", "倍高", "倍宽", "倍高宽"}, page);
    // Stored by row, 0 to 7, and also passed to the preview as the row number. Entries must keep
    // their places, though their wording may change.
    detailModeBox = choiceList("dylx_box",
                          {"① 按点菜时间先后打印", "② 按点菜时间先后分小类打印", "③ 按点菜时间先后分大类打印",
                           "④ 相同菜品合并后打印", "⑤ 相同菜品合并后分小类打印", "⑥ 相同菜品合并后分大类打印",
                           "⑦ 只打印小分类不打印明细", "⑧ 只打印大分类不打印明细"},
                          page);
    printReturnsBox = box("check_tc", QStringLiteral("打印退菜菜品"), page);
    cutPaperBox = box("check_qz", QStringLiteral("启用切纸"), page);
    openDrawerBox = box("check_qx", QStringLiteral("结账时自动打开钱箱"), page);
    feedLinesEdit = digitEdit(QStringLiteral("et_endnull"), QStringLiteral("6"), page);
    copiesEdit = digitEdit(QStringLiteral("fs_ed"), QStringLiteral("1"), page);
    printerModelBox = choiceList("ComboBoxQtxh",
                              {"通用打印机", "爱普生TM210\\220", "佳博GP-76XX", "佳博GP-80XXX", "思普瑞特SP-POS76II",
                               "北洋", "芯烨", "公达", "研科"},
                              page);
    row(QStringLiteral("打印样式选择："), layoutBox);
    row(QStringLiteral("收银小票打印机："), printerBox);
    row(QStringLiteral("账单表头，通常用于酒店名称："), headerEdit, headerHint);
    row(QStringLiteral("账单尾部第1行，一般使用订座电话："), footerEdit1, footerHint1);
    row(QStringLiteral("账单尾部第2行，一般使用欢迎语："), footerEdit2, footerHint2);
    row(QStringLiteral("账单尾部第3行，一般使用广告语："), footerEdit3, footerHint3);
    row(QStringLiteral("账单表头字体设置："), headerFontBox);
    row(QStringLiteral("明细打印方式"), detailModeBox);
    // These three boxes share one grid row, so r moves on with the last of them.
    g->addWidget(printReturnsBox, r, 0);
    g->addWidget(cutPaperBox, r, 1);
    g->addWidget(openDrawerBox, r++, 2);
    auto* feed = new QHBoxLayout;
    feed->addWidget(new QLabel(QStringLiteral("小票结尾空"), page));
    feed->addWidget(feedLinesEdit);
    feed->addWidget(new QLabel(QStringLiteral("行"), page));
    feed->addWidget(new QLabel(QStringLiteral("打印小票时连续打印"), page));
    feed->addWidget(copiesEdit);
    feed->addWidget(new QLabel(QStringLiteral("份"), page));
    g->addLayout(feed, r++, 0, 1, 3);
    row(QStringLiteral("打印机型号："), printerModelBox);

    // Copies have to be above zero, while zero blank lines at the end is allowed, as the two
    // messages say.
    new LeaveCheck(copiesEdit, validCopies, QStringLiteral("【打印份数】请输入大于零的整数数字！"), QStringLiteral("提示"));
    new LeaveCheck(feedLinesEdit, validFeedLines, QStringLiteral("【结尾空行】请输入大于等于零的整数数字！"),
                   QStringLiteral("提示"));
    auto* enter = new EnterMovesOn(this);
    enter->chain({layoutBox, printerBox, headerEdit, footerEdit1, footerEdit2, footerEdit3, detailModeBox,
                  printReturnsBox, cutPaperBox, openDrawerBox, feedLinesEdit, copiesEdit, headerFontBox,
                  printerModelBox});
    connect(layoutBox, &QComboBox::activated, this, &ReceiptPage::receiptLayoutChosen);
    return page;
}

QWidget* ReceiptPage::buildReportSubPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabPjdy"));
    auto* v = new QVBoxLayout(page);
    previewBeforePrintBox = box("CheckBoxDyyl", QStringLiteral("启用打印前预览"), page);
    formPrintReturnsBox = box("Check_tc2", QStringLiteral("打印退菜菜品"), page);
    formPrintReturnsBox->hide();
    // the designers are wired by the desk once they are there
    designBillButton = namedButton("BtnSjzd", QStringLiteral("设计结账单"), page);
    designCheckInButton = namedButton("BitBtn1", QStringLiteral("设计开房单"), page);
    v->addWidget(previewBeforePrintBox);
    v->addWidget(formPrintReturnsBox);
    v->addWidget(designBillButton);
    v->addWidget(designCheckInButton);
    v->addStretch();
    auto* enter = new EnterMovesOn(this);
    enter->chain({formPrintReturnsBox, cutPaperBox});
    return page;
}

QWidget* ReceiptPage::buildDesignerSubPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSjys"));
    // Set here already, before the function returns, because itemEdit() searches this page further
    // down while it is still being built.
    designerSubPage = page;
    auto* v = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("选择打印样式："), page));
    designerLayoutBox = choiceList("cbx_fm", {}, page);
    head->addWidget(designerLayoutBox, 1);
    head->addWidget(new QLabel(QStringLiteral("设置新【打印样式】每行总长度为"), page));
    rowWidthEdit = digitEdit(QStringLiteral("et_rowbyte"), QStringLiteral("32"), page);
    head->addWidget(rowWidthEdit);
    head->addWidget(new QLabel(QStringLiteral("个字符"), page));
    v->addLayout(head);

    auto* g = new QGridLayout;
    int r = 0;
    int section = 0;
    for (const LayoutItemSpec& spec : layoutItems()) {
        // A heading row is added whenever the section number changes. The items must therefore
        // come grouped by section; a section that appeared twice would get two headings.
        if (spec.section != section) {
            section = spec.section;
            g->addWidget(new QLabel(section == 1 ? QStringLiteral("票头：")
                                    : section == 2 ? QStringLiteral("明细：")
                                                   : QStringLiteral("票尾："),
                                    page),
                         r, 0);
            g->addWidget(new QLabel(QStringLiteral("显示内容"), page), r, 1);
            g->addWidget(new QLabel(QStringLiteral("内容长度"), page), r, 2);
            g->addWidget(new QLabel(QStringLiteral("所在行数"), page), r, 3);
            g->addWidget(new QLabel(QStringLiteral("显示顺序"), page), r, 4);
            ++r;
        }
        const QString key = QLatin1String(spec.key);
        auto* check = new QCheckBox(QString::fromUtf8(spec.caption), page);
        // itemBox() and itemEdit() find these widgets again by object name, so the names built
        // here and there have to follow the same pattern.
        check->setObjectName(key == u"printtime" ? QStringLiteral("CBX_Printtime") : QStringLiteral("CBX_") + key);
        check->setToolTip(key);
        check->setChecked(spec.shown);
        g->addWidget(check, r, 1);
        auto* len = digitEdit(QStringLiteral("Et") + stem(key) + QStringLiteral("Len"), QString::number(spec.width), page);
        g->addWidget(len, r, 2);
        // Items of the detail section get no row edit. itemEdit() with "Hang" returns null for
        // them, and the methods that ask for it test for that.
        if (spec.section != 2) {
            auto* line = digitEdit(QStringLiteral("Et") + stem(key) + QStringLiteral("Hang"), QString::number(spec.row),
                                   page);
            g->addWidget(line, r, 3);
        }
        auto* order = digitEdit(QStringLiteral("Et") + stem(key) + QStringLiteral("Sx"), QString::number(spec.order), page);
        g->addWidget(order, r, 4);
        ++r;
        // clicked is sent for the user's clicks and not for setChecked(), so filling the designer
        // does not move the focus; loadIntoDesigner() calls itemTicked() itself. The key is
        // captured by value because it ends with this pass of the loop.
        connect(check, &QCheckBox::clicked, this, [this, key] { itemTicked(key, subPages->currentWidget() == designerSubPage); });
    }
    itemEdit(QStringLiteral("xmmc"), "Sx")->setEnabled(false);
    v->addLayout(g);

    auto* buttons = new QHBoxLayout;
    saveLayoutButton = namedButton("btn_gj_save", QStringLiteral("保存"), page);
    saveLayoutAsButton = namedButton("btn_gj_saveas", QStringLiteral("另存为"), page);
    deleteLayoutButton = namedButton("btn_gj_del", QStringLiteral("删除"), page);
    backButton = namedButton("btn_cancle", QStringLiteral("返回"), page);
    for (QPushButton* b : {saveLayoutButton, saveLayoutAsButton, deleteLayoutButton, backButton}) buttons->addWidget(b);
    v->addLayout(buttons);

    // The row width is held to the same rule as the blank lines at the end of the receipt, with
    // its own message.
    new LeaveCheck(
        rowWidthEdit, [](const QString& t) { return validFeedLines(t); }, QStringLiteral("字符数非法！"),
        QStringLiteral("提示信息"));
    connect(designerLayoutBox, &QComboBox::activated, this, &ReceiptPage::designerLayoutChosen);
    connect(saveLayoutButton, &QPushButton::clicked, this, &ReceiptPage::saveLayoutClicked);
    connect(saveLayoutAsButton, &QPushButton::clicked, this, &ReceiptPage::saveLayoutAsClicked);
    connect(deleteLayoutButton, &QPushButton::clicked, this, &ReceiptPage::deleteLayoutClicked);
    // Going back switches the page and nothing more. Unsaved edits stay in the designer's widgets
    // and go on feeding the preview.
    connect(backButton, &QPushButton::clicked, this, [this] { subPages->setCurrentWidget(receiptSubPage); });
    return page;
}

QWidget* ReceiptPage::buildPreviewPanel()
{
    previewPanel = new QWidget(this);
    previewPanel->setObjectName(QStringLiteral("PnlDyyl"));
    previewPanel->setMinimumWidth(380);
    auto* v = new QVBoxLayout(previewPanel);
    previewTitle = new QLabel(previewPanel);
    previewTitle->setObjectName(QStringLiteral("LblTitle"));
    previewText = new QPlainTextEdit(previewPanel);
    previewText->setObjectName(QStringLiteral("MemoDyyl"));
    previewText->setReadOnly(true);
    QFont mono(QStringLiteral("monospace"));
    // The hint makes Qt pick another typewriter font when no family named monospace is found.
    // Without equal character widths the preview's columns would not line up.
    mono.setStyleHint(QFont::TypeWriter);
    previewText->setFont(mono);
    auto* h = new QHBoxLayout;
    refreshPreviewButton = namedButton("BtnSx", QStringLiteral("刷新【F5】"), previewPanel);
    expandButton = namedButton("BtnZS", QStringLiteral("展/缩"), previewPanel);
    h->addWidget(refreshPreviewButton);
    h->addWidget(expandButton);
    v->addWidget(previewTitle);
    v->addWidget(previewText, 1);
    v->addLayout(h);
    v->addWidget(new QLabel(QStringLiteral("（打印小票样式预览图 仅供设置参考）"), previewPanel));
    connect(refreshPreviewButton, &QPushButton::clicked, this, &ReceiptPage::refreshPreview);
    connect(expandButton, &QPushButton::clicked, this, &ReceiptPage::toggleSubPages);
    return previewPanel;
}

// Finds an item's check box by its object name, ignoring case; null when the designer has no item
// with this key.
QCheckBox* ReceiptPage::itemBox(const QString& key) const
{
    const QString name = key == u"printtime" ? QStringLiteral("CBX_Printtime") : QStringLiteral("CBX_") + key;
    for (QCheckBox* c : designerSubPage->findChildren<QCheckBox*>())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// Finds one of an item's edits: key "zdbs" with "Len" gives "EtZdbsLen". The result is null for an
// unknown key and for "Hang" on a detail item.
QLineEdit* ReceiptPage::itemEdit(const QString& key, const char* what) const
{
    const QString name = QStringLiteral("Et") + stem(key) + QLatin1String(what);
    for (QLineEdit* e : designerSubPage->findChildren<QLineEdit*>())
        if (e->objectName().compare(name, Qt::CaseInsensitive) == 0) return e;
    return nullptr;
}

// Shows what belongs to a print mode: none for 0 or less, receipt settings with the preview for 1,
// the report page without it otherwise. `focus` is false when load() sets the mode, so loading
// does not take the focus.
void ReceiptPage::modeChanged(int mode, bool focus)
{
    if (mode <= 0) {
        settingsPanel->hide();
        return;
    }
    settingsPanel->show();
    if (mode == 1) {
        previewPanel->show();
        subPages->setCurrentWidget(receiptSubPage);
        if (focus) layoutBox->setFocus();
    } else {
        previewPanel->hide();
        subPages->setCurrentWidget(reportSubPage);
        if (focus) previewBeforePrintBox->setFocus();
    }
}

// Rebuilds both layout lists from the database. They get the same names in the same order, and
// receiptLayoutChosen() relies on this when it uses a row of one list in the other.
void ReceiptPage::fillLayoutLists()
{
    const QString receiptText = layoutBox->currentText();
    const QString designerText = designerLayoutBox->currentText();
    layoutBox->clear();
    designerLayoutBox->clear();
    QStringList names;
    try {
        names = layoutNamesByWidth(m_db);
    } catch (const DbError&) {
        // A failed read gives empty lists; the receipt list then holds just the entry that opens
        // the designer.
        names.clear();
    }
    layoutBox->addItems(names);
    designerLayoutBox->addItems(names);
    selectText(layoutBox, receiptText);
    // The designer keeps its layout by name, since its row may have moved. A layout that is gone
    // leaves no selection.
    selectText(designerLayoutBox, designerText);
    // Has to be added last: receiptLayoutChosen() and save() recognise this entry by being at the
    // end of the list.
    layoutBox->addItem(kCustomLayout);
    layoutBox->setCurrentIndex(0);
}

void ReceiptPage::showPrinter(const QString& name)
{
    const int listed = printerBox->findText(name);
    // The row is set before the text, because clearing the selection also empties the edit field
    // and would wipe a name written earlier.
    printerBox->setCurrentIndex(listed);
    // a name no queue has is shown as it stands
    if (listed < 0) printerBox->setEditText(name);
}

// Shows the stored options of the active print mode; the widgets of the other modes keep their
// contents. It neither fills the designer nor draws the preview, which happens once a layout is
// chosen.
void ReceiptPage::load()
{
    fillLayoutLists();
    const ReceiptOptions o = readReceiptOptions();
    if (o.Dykg == 1) {
        printModeBox->setCurrentIndex(1);
        modeChanged(1, false);
        // Comes after fillLayoutLists(), which leaves the first entry selected. A stored layout
        // that no longer exists shows no selection.
        selectText(layoutBox, o.Dyys);
        showPrinter(o.Dyjmc);
        headerEdit->setText(o.et1);
        footerEdit1->setText(o.et2);
        footerEdit2->setText(o.et3);
        footerEdit3->setText(o.et4);
        // The list has rows 0 to 7, so a stored 8 gives no selection, and save() then writes 0.
        detailModeBox->setCurrentIndex(o.Mxdyfs >= 0 && o.Mxdyfs < detailModeBox->count() ? o.Mxdyfs : -1);
        printReturnsBox->setChecked(o.DyTc);
        cutPaperBox->setChecked(o.Qyqz);
        openDrawerBox->setChecked(o.Qyqx);
        feedLinesEdit->setText(o.Jskh);
        copiesEdit->setText(o.Dysl);
        selectText(headerFontBox, o.BtDzt);
        selectText(printerModelBox, o.DyjXh);
    } else if (o.Dykg == 2) {
        printModeBox->setCurrentIndex(2);
        modeChanged(2, false);
        previewBeforePrintBox->setChecked(o.PjdyYl);
        formPrintReturnsBox->setChecked(o.PjDyTc);
    } else {
        printModeBox->setCurrentIndex(0);
        modeChanged(0, false);
    }
}

// Does for the present selection what a choice by the user would do, because selecting a row in
// code does not send activated.
void ReceiptPage::chooseReceiptLayout() { receiptLayoutChosen(layoutBox->currentIndex()); }

void ReceiptPage::receiptLayoutChosen(int index)
{
    // The last entry opens the designer instead of naming a layout. The list is set back to the
    // designer's layout, so the entry does not stay selected; save() would refuse it.
    if (index >= 0 && index == layoutBox->count() - 1) {
        subPages->setCurrentWidget(designerSubPage);
        layoutBox->setCurrentIndex(designerLayoutBox->currentIndex());
        rowWidthEdit->setFocus();
        rowWidthEdit->selectAll();
        return;
    }
    const QString name = index >= 0 ? layoutBox->itemText(index) : QString();
    setWidthHints(name);
    // Both lists hold the names in the same rows, so the row can be carried over directly. An
    // index of -1 clears the designer's selection too, and the empty name makes the hint and load
    // steps return at once.
    designerLayoutBox->setCurrentIndex(index);
    loadIntoDesigner(name);
    // Has to follow loadIntoDesigner(), because the preview is drawn from the designer's widgets
    // and not from the stored layout.
    refreshPreview();
}

void ReceiptPage::designerLayoutChosen()
{
    loadIntoDesigner(designerLayoutBox->currentText());
    refreshPreview();
}

// Puts the layout's row width into the four hints beside the header and footer edits; a width of
// 48 gives "(不超过48个字符)". With a blank name, a failed read or no width found, the hints stay as
// they are.
void ReceiptPage::setWidthHints(const QString& name)
{
    if (name.trimmed().isEmpty()) return;
    std::optional<int> width;
    try {
        width = layoutRowWidth(m_db, name);
    } catch (const DbError&) {
        return;
    }
    if (!width) return;
    const QString text = QStringLiteral("(不超过") + QString::number(*width) + QStringLiteral("个字符)");
    for (QLabel* l : {headerHint, footerHint1, footerHint2, footerHint3}) l->setText(text);
}

// Replaces the designer's contents with a stored layout, including edits not yet saved. If the
// name is blank, the read fails or the layout is not found, nothing is changed.
void ReceiptPage::loadIntoDesigner(const QString& name)
{
    if (name.trimmed().isEmpty()) return;
    std::optional<LayoutDraft> d;
    try {
        d = loadLayout(m_db, name);
    } catch (const DbError&) {
        return;
    }
    if (!d) return;
    rowWidthEdit->setText(d->lineWidth);
    for (const LayoutItem& item : d->items) {
        QCheckBox* check = itemBox(item.key);
        if (!check) return;
        check->setChecked(item.shown);
        itemEdit(item.key, "Len")->setText(item.width);
        if (QLineEdit* line = itemEdit(item.key, "Hang")) line->setText(item.row);
        itemEdit(item.key, "Sx")->setText(item.order);
        // setChecked() does not send clicked, so the edits are enabled or disabled by this call;
        // false keeps the focus where it is.
        itemTicked(item.key, false);
    }
}

// Enables an item's edits according to its tick and, when asked, moves to the length edit.
// Unticked items keep their numbers, so ticking them again brings the old values back.
void ReceiptPage::itemTicked(const QString& key, bool focus)
{
    const bool on = itemBox(key)->isChecked();
    for (const char* what : {"Len", "Hang", "Sx"})
        if (QLineEdit* e = itemEdit(key, what)) e->setEnabled(on);
    if (on && focus) {
        itemEdit(key, "Len")->setFocus();
        itemEdit(key, "Len")->selectAll();
    }
}

// Collects the layout as it stands in the designer, saved or not. Values stay text here, and
// checkDraft() reports those that are no numbers. Detail items have no row edit and get row "0".
LayoutDraft ReceiptPage::draft() const
{
    LayoutDraft d;
    d.lineWidth = rowWidthEdit->text();
    for (const LayoutItemSpec& spec : layoutItems()) {
        const QString key = QLatin1String(spec.key);
        QLineEdit* line = itemEdit(key, "Hang");
        d.items << LayoutItem{key, itemBox(key)->isChecked(), itemEdit(key, "Len")->text(),
                              line ? line->text() : QStringLiteral("0"), itemEdit(key, "Sx")->text()};
    }
    return d;
}

// Tells the user what is wrong and returns false, so callers can simply stop. The widths of the
// shown detail items may add up to the row width but not exceed it, as the message says.
bool ReceiptPage::checkDraft() const
{
    switch (checkDetailWidths(draft())) {
    case DraftCheck::Ok: return true;
    case DraftCheck::TooWide:
        showInfo(QStringLiteral("明细部分要显示项占字符总和必须小于等于每行最多打印的字符数！"));
        return false;
    case DraftCheck::NotNumber: showInfo(QStringLiteral("存在非法字符！"), kInfoCaption); return false;
    }
    return false;
}

void ReceiptPage::saveLayoutClicked()
{
    const QString name = designerLayoutBox->currentText().trimmed();
    // Built-in layouts are not overwritten. For them, and when no layout is selected, saving
    // becomes saving under a new name.
    if (name.isEmpty() || designerLayoutBox->currentIndex() < 0 || isBuiltInLayout(name)) {
        saveLayoutAsClicked();
        return;
    }
    if (!checkDraft()) return;
    switch (saveLayout(m_db, name, draft())) {
    case LayoutWrite::Done: showInfo(QStringLiteral("样式保存成功！")); break;
    // The layout was removed after the list was filled. Refilling takes the vanished name off both
    // lists, while the designer keeps its contents for saving under another name.
    case LayoutWrite::Missing:
        showInfo(QStringLiteral("【") + name + QStringLiteral("】已被删除，样式保存失败！"));
        fillLayoutLists();
        break;
    default: showInfo(QStringLiteral("样式保存失败！")); break;
    }
}

void ReceiptPage::saveLayoutAsClicked()
{
    // The widths are checked before the name is asked for, so the user does not type a name for a
    // draft that is refused anyway.
    if (!checkDraft()) return;
    const QString name = m_askName ? m_askName() : QString();
    if (name.trimmed().isEmpty()) return;
    switch (saveLayoutAs(m_db, name, draft())) {
    case LayoutWrite::Done:
        showInfo(QStringLiteral("样式保存成功！"));
        fillLayoutLists();
        break;
    // The name dialog has already looked for duplicates, but the save reports a taken name as
    // well, for example when it was added in the meantime.
    case LayoutWrite::NameTaken:
        showInfo(QStringLiteral("【") + name.trimmed() + QStringLiteral("】已经存在，请重新输入新打印样式名称！"));
        break;
    default: showInfo(QStringLiteral("样式保存失败！")); break;
    }
}

// Deletes the layout selected in the designer after a confirmation. Built-in layouts are refused
// before the question is asked, and the lists are refilled only when the deletion succeeded.
void ReceiptPage::deleteLayoutClicked()
{
    const QString name = designerLayoutBox->currentText().trimmed();
    if (name.isEmpty() || designerLayoutBox->currentIndex() < 0) {
        showInfo(QStringLiteral("请选择要删除的打印样式！"));
        designerLayoutBox->setFocus();
        return;
    }
    if (isBuiltInLayout(name)) {
        showInfo(QStringLiteral("【") + name + QStringLiteral("】是系统内置样式不允许删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("确定要删除【") + name + QStringLiteral("】吗？"))) return;
    if (deleteLayout(m_db, name) == LayoutWrite::Done) {
        showInfo(QStringLiteral("删除【") + name + QStringLiteral("】成功！"));
        fillLayoutLists();
    } else {
        showInfo(QStringLiteral("删除【") + name + QStringLiteral("】失败！"));
    }
}

// isVisibleTo() ignores whether the page itself is on screen, so the answer also holds on an
// inactive tab. The settings panel is tested too, because mode 0 hides that panel and leaves the
// preview panel's own state alone.
bool ReceiptPage::previewShown() const
{
    return previewPanel->isVisibleTo(const_cast<ReceiptPage*>(this)) && !settingsPanel->isHidden();
}

// Draws the preview from the texts and the draft now on the page, so unsaved changes show as well.
// On failure the old preview stays after the message.
void ReceiptPage::refreshPreview()
{
    PreviewTexts texts;
    texts.header = headerEdit->text();
    texts.footers = {footerEdit1->text(), footerEdit2->text(), footerEdit3->text()};
    texts.detailMode = qMax(0, detailModeBox->currentIndex());
    texts.printReturns = printReturnsBox->isChecked();
    const auto lines = previewLines(m_db, m_operator, draft(), texts);
    if (!lines) {
        showInfo(QStringLiteral("预览打印小票操作失败！"));
        return;
    }
    // The first line is the title and the rest becomes the text: lines A, B and C give title A
    // with B and C below it. An empty list clears both.
    previewTitle->setText(lines->value(0));
    previewText->setPlainText(lines->mid(1).join(u'\n'));
}

void ReceiptPage::toggleSubPages()
{
    // isHidden() looks at the widget's own state. isVisible() would also be false when a parent is
    // hidden, and the button would then show the pages instead of folding them.
    subPages->setVisible(subPages->isHidden());
}

void ReceiptPage::save()
{
    // Starts from the stored options, and the branches below overwrite just the part of the chosen
    // mode. Switching to mode 2 and saving therefore keeps the receipt settings for a later return
    // to mode 1.
    ReceiptOptions o = readReceiptOptions();
    o.Dykg = qMax(0, printModeBox->currentIndex());
    if (o.Dykg == 1) {
        // The entry that opens the designer is not a layout and must not be stored as one. No
        // selection at all passes this test and is stored as an empty name.
        if (layoutBox->currentIndex() >= 0 && layoutBox->currentIndex() == layoutBox->count() - 1) {
            showInfo(QStringLiteral("请选择打印样式！"));
            layoutBox->setFocus();
            return;
        }
        if (printerBox->currentText().trimmed().isEmpty()) {
            showInfo(QStringLiteral("请选择收银小票打印机！"));
            printerBox->setFocus();
            return;
        }
        o.Dyys = layoutBox->currentIndex() >= 0 ? layoutBox->currentText().trimmed() : QString();
        o.Dyjmc = printerBox->currentText().trimmed();
        o.et1 = headerEdit->text();
        o.et2 = footerEdit1->text();
        o.et3 = footerEdit2->text();
        o.et4 = footerEdit3->text();
        o.Mxdyfs = qMax(0, detailModeBox->currentIndex());
        o.DyTc = printReturnsBox->isChecked();
        o.Qyqz = cutPaperBox->isChecked();
        o.Qyqx = openDrawerBox->isChecked();
        o.Jskh = feedLinesEdit->text().trimmed();
        o.Dysl = copiesEdit->text();
        o.BtDzt = headerFontBox->currentText().trimmed();
        o.DyjXh = printerModelBox->currentText();
    } else if (o.Dykg == 2) {
        o.PjdyYl = previewBeforePrintBox->isChecked();
        o.PjDyTc = formPrintReturnsBox->isChecked();
    }
    if (!saveReceiptOptions(o)) {
        showInfo(QStringLiteral("保存失败！"), kInfoCaption);
        return;
    }
    showInfo(kSaved, kInfoCaption);
    // Modes 0 and 2 do not use the preview, so it is redrawn for the receipt mode alone.
    if (o.Dykg == 1) refreshPreview();
}

} // namespace lume::desk::settings
