// Materials page, material type dialog and material dialog.
#include "settings/catalogue/ui/materialspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/pinyin.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/materials.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/ui/unitspage.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

// ---- Material type dialog --------------------------------------------------------

MaterialTypeDialog::MaterialTypeDialog(SettingsSession& session, bool adding, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_adding(adding)
{
    // The dialog is built empty in both modes. For a change, MaterialsPage::edit() fills the
    // fields and disables the code, which save() can still read and passes on.
    setObjectName(QStringLiteral("Tfzjwllx"));
    setWindowTitle(adding ? QStringLiteral("增加物料类型") : QStringLiteral("修改物料类型"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("物料信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = typedField("ebh", group);
    nameEdit = typedField("emc", group);
    remarkEdit = typedField("ebz", group);
    grid->addWidget(new QLabel(QStringLiteral("类型编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("类型名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注信息"), group), 2, 0);
    grid->addWidget(remarkEdit, 2, 1);
    root->addWidget(group);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    watchKeys({codeEdit, nameEdit, remarkEdit, okButton});
}

void MaterialTypeDialog::save()
{
    // m_adding tells the save whether the code names a new type or an existing one; the texts go
    // over as typed.
    endSave(this, cataloguechanges::saveMaterialType(m_session, m_adding, codeEdit->text(), nameEdit->text(),
                                                     remarkEdit->text()));
}

// ---- Material dialog -------------------------------------------------------------

MaterialDialog::MaterialDialog(SettingsSession& session, bool adding, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_adding(adding)
{
    setObjectName(QStringLiteral("Tfzjwl"));
    setWindowTitle(adding ? QStringLiteral("增加物料") : QStringLiteral("修改物料"));
    // These limit the characters only, not the form of the number, and both accept an empty text.
    // The values stay text all the way to saveMaterial().
    const QString digits = QStringLiteral("[0-9]*"), decimal = QStringLiteral("[0-9.]*");
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("物料信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = typedField("EtYlbh", group);
    nameEdit = typedField("EtYlmc", group);
    typeBox = new QComboBox(group);
    typeBox->setObjectName(QStringLiteral("ComboBoxYllx"));
    addTypeButton = namedButton("BtnAddLx", QStringLiteral("+"), group);
    barcodeEdit = typedField("EtYltm", group);
    pinyinEdit = typedField("EtPyjm", group);
    unitBox = new QComboBox(group);
    unitBox->setObjectName(QStringLiteral("ComboBoxDw"));
    addUnitButton = namedButton("BtnAddDw", QStringLiteral("+"), group);
    costEdit = typedField("EtDwcb", group, decimal, QStringLiteral("0.00"));
    shelfEdit = typedField("EtBzqx", group, digits, QStringLiteral("0"));
    alarmEdit = typedField("EtBjkc", group, decimal, QStringLiteral("0"));
    stateBox = new QComboBox(group);
    stateBox->setObjectName(QStringLiteral("ezt"));
    // The order matters: save() takes position 1 as stopped, and MaterialsPage::edit() selects by
    // the same positions.
    stateBox->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    remarkEdit = typedField("MemoBz", group);
    int r = 0;
    // Adds one labelled line and moves `r` on, so the order of the calls below is the order on
    // screen. `extra` lands in a third column, used for the "+" buttons and the unit of the shelf
    // life.
    auto row = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, group), r, 0);
        grid->addWidget(w, r, 1);
        if (extra) grid->addWidget(extra, r, 2);
        ++r;
    };
    row(QStringLiteral("物料编号"), codeEdit);
    row(QStringLiteral("物料名称"), nameEdit);
    row(QStringLiteral("物料类型"), typeBox, addTypeButton);
    row(QStringLiteral("物料条码"), barcodeEdit);
    row(QStringLiteral("拼音简码"), pinyinEdit);
    row(QStringLiteral("基本单位"), unitBox, addUnitButton);
    row(QStringLiteral("单位成本"), costEdit);
    row(QStringLiteral("保质期限"), shelfEdit, new QLabel(QStringLiteral("天"), group));
    row(QStringLiteral("报警库存"), alarmEdit);
    row(QStringLiteral("可用状态"), stateBox);
    row(QStringLiteral("备注信息"), remarkEdit);
    root->addWidget(group);
    saleBox = new QCheckBox(QStringLiteral("同时添加一个以此物料为成分的商品"), this);
    saleBox->setObjectName(QStringLiteral("CheckBoxSale"));
    root->addWidget(saleBox);
    itemPanel = new QWidget(this);
    auto* panel = new QGridLayout(itemPanel);
    itemCodeEdit = typedField("EtCpbh", itemPanel);
    itemCategoryBox = new QComboBox(itemPanel);
    itemCategoryBox->setObjectName(QStringLiteral("ComboBoxCplx"));
    itemPriceEdit = typedField("EtBzj", itemPanel, decimal, QStringLiteral("0.00"));
    itemMemberEdit = typedField("EtHyj", itemPanel, decimal, QStringLiteral("0.00"));
    noPointsBox = new QCheckBox(QStringLiteral("不参与积分"), itemPanel);
    noPointsBox->setObjectName(QStringLiteral("CheckBoxJf"));
    noMinimumBox = new QCheckBox(QStringLiteral("不参与最低消费"), itemPanel);
    noMinimumBox->setObjectName(QStringLiteral("CheckBoxZdxf"));
    panel->addWidget(new QLabel(QStringLiteral("菜品编号"), itemPanel), 0, 0);
    panel->addWidget(itemCodeEdit, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("菜品类型"), itemPanel), 0, 2);
    panel->addWidget(itemCategoryBox, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("标准价格"), itemPanel), 1, 0);
    panel->addWidget(itemPriceEdit, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("会员价格"), itemPanel), 1, 2);
    panel->addWidget(itemMemberEdit, 1, 3);
    panel->addWidget(noPointsBox, 2, 0, 1, 2);
    panel->addWidget(noMinimumBox, 2, 2, 1, 2);
    // Must start hidden to match the unticked saleBox, because toggled() fires only on a change.
    itemPanel->hide();
    root->addWidget(itemPanel);
    keepOpenBox = new QCheckBox(QStringLiteral("保存不关闭窗口"), this);
    keepOpenBox->setObjectName(QStringLiteral("checkbc"));
    // addOkCancel() hands back the button row, so the box goes in at its front, left of the
    // buttons.
    addOkCancel(root, "BtnOK", QStringLiteral("保存[F9]"), "BtnCancle")->insertWidget(0, keepOpenBox);
    // The code identifies the material being changed, so it is locked. Staying open serves only
    // the entry of several new materials, and save() looks at the box only when adding.
    if (!adding) {
        codeEdit->setEnabled(false);
        keepOpenBox->hide();
    }
    // The lists have to be filled during construction, because MaterialsPage::edit() picks the
    // type and unit by searching these boxes right afterwards.
    fillLists();
    // A failed query leaves the category box empty instead of keeping the dialog from opening.
    // Names and codes are appended in pairs, so an index in the box is also the index in
    // m_categoryCodes.
    try {
        const ResultRows cats = minorCategories(session.db);
        for (int i = 0; i < cats.size(); ++i) {
            itemCategoryBox->addItem(cats.text(i, QStringLiteral("cpxl_mc")).trimmed());
            m_categoryCodes << cats.text(i, QStringLiteral("cpxl_bh")).trimmed();
        }
        // Filling a combo box selects its first entry; this undoes it, so that the user has to
        // choose a category. Until then save() looks up index -1 and gets an empty code.
        itemCategoryBox->setCurrentIndex(-1);
    } catch (const DbError&) {
    }
    // editingFinished comes from pressing Return or leaving the field, not from setText(), so the
    // stored pinyin code that MaterialsPage::edit() fills in is not recomputed on opening.
    // Finishing the name later replaces whatever the pinyin field holds.
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] { pinyinEdit->setText(pinyinCode(nameEdit->text(), 0, 50)); });
    connect(saleBox, &QCheckBox::toggled, this, [this](bool on) {
        itemPanel->setVisible(on);
        adjustSize();
    });
    // The new type is found by its code, through m_typeCodes, after the lists are read again. If
    // nothing was made, the empty result is ruled out and the selection that fillLists() restored
    // stays. `opener` is read at the click, so the page may set it after construction.
    connect(addTypeButton, &QPushButton::clicked, this, [this] {
        auto* d = new MaterialTypeDialog(m_session, true, this);
        const QString made = showAdding(d, opener);
        fillLists();
        if (const int i = int(m_typeCodes.indexOf(made.trimmed())); !made.isEmpty() && i >= 0) typeBox->setCurrentIndex(i);
    });
    connect(addUnitButton, &QPushButton::clicked, this, [this] {
        auto* d = new UnitDialog(m_session, {}, this);
        const QString made = showAdding(d, opener);
        fillLists();
        // Units have no code list beside the box, so the new one is found by its name.
        if (const int i = unitBox->findText(made.trimmed()); !made.isEmpty() && i >= 0) unitBox->setCurrentIndex(i);
    });
    watchKeys({codeEdit, nameEdit, barcodeEdit, pinyinEdit, shelfEdit, typeBox, unitBox, costEdit, alarmEdit, stateBox,
               saleBox});
}

void MaterialDialog::fillLists()
{
    // Taken before the boxes are cleared, since fillLists() also runs after a "+" dialog and must
    // not lose what the user had chosen.
    const QString type = typeBox->currentText(), unit = unitBox->currentText();
    typeBox->clear();
    // Cleared together with the box: m_typeCodes[i] has to be the code of entry i, or save() would
    // store another type than the one shown.
    m_typeCodes.clear();
    unitBox->clear();
    try {
        const ResultRows types = materialTypes(m_session.db);
        for (int i = 0; i < types.size(); ++i) {
            typeBox->addItem(types.text(i, QStringLiteral("wllx_mc")).trimmed());
            m_typeCodes << types.text(i, QStringLiteral("wllx_bh")).trimmed();
        }
        const ResultRows units = unitsForEditors(m_session.db);
        for (int i = 0; i < units.size(); ++i) unitBox->addItem(units.text(i, QStringLiteral("jjdw_mc")).trimmed());
    } catch (const DbError&) {
    }
    // findText() gives -1 for a text that is gone, and max() turns that into the first entry. For
    // example, a type found at 3 is selected again at 3, a missing one becomes 0. On an empty box,
    // index 0 selects nothing.
    typeBox->setCurrentIndex(std::max(0, typeBox->findText(type)));
    unitBox->setCurrentIndex(std::max(0, unitBox->findText(unit)));
}

void MaterialDialog::save()
{
    cat::MaterialRecord m;
    m.code = codeEdit->text();
    m.name = nameEdit->text();
    m.barcode = barcodeEdit->text();
    m.shelfDays = shelfEdit->text();
    m.pinyin = pinyinEdit->text();
    // value() returns an empty string for an index out of range, so a box with no selection sends
    // an empty type code rather than failing. The category code below works the same way.
    m.type = m_typeCodes.value(typeBox->currentIndex());
    m.unit = unitBox->currentText();
    m.unitCost = costEdit->text();
    m.alarmStock = alarmEdit->text();
    m.remark = remarkEdit->text();
    m.available = stateBox->currentIndex() != 1;
    // The item fields below are sent whether or not the box is ticked; this flag says if they
    // count.
    m.withItem = saleBox->isChecked();
    m.itemCode = itemCodeEdit->text();
    m.itemCategory = m_categoryCodes.value(itemCategoryBox->currentIndex());
    m.itemPrice = itemPriceEdit->text();
    m.itemMemberPrice = itemMemberEdit->text();
    m.itemNoPoints = noPointsBox->isChecked();
    m.itemNoMinimum = noMinimumBox->isChecked();
    const cat::EditResult r = cataloguechanges::saveMaterial(m_session, m_adding, m);
    // On a refusal the dialog stays open with everything typed still in place.
    if (refused(this, r)) return;
    // Emitted before the fields are reset or the dialog closes, so the page reloads after each
    // material, also while the dialog stays open for the next one.
    Q_EMIT saved(r.key);
    // Type and unit are left as they are, so a series of similar materials needs them chosen only
    // once. Returning here skips accept(), which would close the dialog.
    if (m_adding && keepOpenBox->isChecked()) {
        for (QLineEdit* e : {codeEdit, nameEdit, barcodeEdit, pinyinEdit, remarkEdit}) e->clear();
        shelfEdit->setText(QStringLiteral("0"));
        costEdit->setText(QStringLiteral("0"));
        alarmEdit->setText(QStringLiteral("0"));
        stateBox->setCurrentIndex(0);
        codeEdit->setFocus();
        return;
    }
    accept();
}

// ---- Page ------------------------------------------------------------------------

MaterialsPage::MaterialsPage(SettingsSession& session, QWidget* parent)
    : ButtonsPage(session, QStringLiteral("物料设置"), parent)
{
    auto* root = m_root;
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    // The rows hold more than the grid shows: edit() also reads wl_tm, wl_jp and wllx_mc from
    // them, so the query behind materials() has to keep returning those fields.
    m_materials = new RowsModel({{QStringLiteral("wl_bh"), QStringLiteral("物料编号")},
                                 {QStringLiteral("wl_mc"), QStringLiteral("物料名称")},
                                 {QStringLiteral("wl_lb"), QStringLiteral("类型名称")},
                                 {QStringLiteral("wl_jjdw"), QStringLiteral("单位")},
                                 {QStringLiteral("wl_dwjg"), QStringLiteral("成本价"), ColumnFormat::Amount},
                                 {QStringLiteral("wl_bjkc"), QStringLiteral("报警库存"), ColumnFormat::Quantity},
                                 {QStringLiteral("wl_bzq"), QStringLiteral("保质期限")},
                                 {QStringLiteral("Wl_stop"), QStringLiteral("可用状态")},
                                 {QStringLiteral("wl_bz"), QStringLiteral("备注信息")}},
                                this);
    materialGrid = listGrid(tabs, m_materials, "cxGrid1");
    tabs->addTab(materialGrid, QStringLiteral("物料信息"));
    m_types = new RowsModel({{QStringLiteral("wllx_bh"), QStringLiteral("类型编号")},
                             {QStringLiteral("wllx_mc"), QStringLiteral("类型名称")},
                             {QStringLiteral("wllx_bz"), QStringLiteral("备注信息")}},
                            this);
    typeGrid = listGrid(tabs, m_types, "cxGrid2");
    // Being the second tab gives this one index 1, which add(), edit() and remove() test to tell
    // types from materials.
    tabs->addTab(typeGrid, QStringLiteral("物料类型"));
    root->addWidget(tabs, 1);
    // edit() ignores the index clicked and works on the current row of the grid in the open tab,
    // which is the one double-clicked.
    for (QTableView* g : {materialGrid, typeGrid}) connect(g, &QTableView::doubleClicked, this, &MaterialsPage::edit);
    watchKeys();
    // Comes last because it fills both models through their grids, which must exist by then.
    reload();
}

void MaterialsPage::reload(const QString& materialToSelect)
{
    // Both lists are read again whichever tab is open. Only the materials can get a row selected,
    // by its wl_bh; an empty code asks for none.
    showRows(m_materials, materialGrid, [this] { return materials(m_session.db); }, QStringLiteral("wl_bh"),
             materialToSelect);
    showRows(m_types, typeGrid, [this] { return materialTypes(m_session.db); }, {}, {});
}

void MaterialsPage::add()
{
    if (tabs->currentIndex() == 1) {
        auto* d = new MaterialTypeDialog(m_session, true, this);
        // The saved type's code is dropped here, as reload() selects by material code only.
        connect(d, &RecordDialog::saved, this, [this] { reload(); });
        showModal(d, opener);
        return;
    }
    auto* d = new MaterialDialog(m_session, true, this);
    // Passed on because this dialog opens dialogs of its own, for a new type or unit.
    d->opener = opener;
    connect(d, &MaterialDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void MaterialsPage::edit()
{
    if (tabs->currentIndex() == 1) {
        const QModelIndex i = typeGrid->currentIndex();
        if (!i.isValid()) return;
        auto* d = new MaterialTypeDialog(m_session, false, this);
        d->codeEdit->setText(m_types->rows().text(i.row(), QStringLiteral("wllx_bh")).trimmed());
        // The code is the key of the type being changed, so it is shown but cannot be edited.
        d->codeEdit->setEnabled(false);
        d->nameEdit->setText(m_types->rows().text(i.row(), QStringLiteral("wllx_mc")).trimmed());
        d->remarkEdit->setText(m_types->rows().text(i.row(), QStringLiteral("wllx_bz")).trimmed());
        connect(d, &MaterialTypeDialog::saved, this, [this] { reload(); });
        showModal(d, opener);
        return;
    }
    const QModelIndex i = materialGrid->currentIndex();
    if (!i.isValid()) return;
    // A reference into the model, which reload() refills. It is used only to fill the fields
    // before the dialog is shown, not after a save.
    const ResultRows& rows = m_materials->rows();
    auto* d = new MaterialDialog(m_session, false, this);
    d->opener = opener;
    auto text = [&](const char* f) { return rows.text(i.row(), QLatin1String(f)).trimmed(); };
    d->codeEdit->setText(text("wl_bh"));
    d->nameEdit->setText(text("wl_mc"));
    d->barcodeEdit->setText(text("wl_tm"));
    d->pinyinEdit->setText(text("wl_jp"));
    // Searched by name in the lists the constructor filled. A name no longer there gives -1, which
    // leaves the box without a selection.
    d->typeBox->setCurrentIndex(d->typeBox->findText(text("wllx_mc")));
    d->unitBox->setCurrentIndex(d->unitBox->findText(text("wl_jjdw")));
    d->costEdit->setText(rows.money(i.row(), QStringLiteral("wl_dwjg")).toString());
    // Formatted as the grid's alarm stock column is, so the dialog shows the same figure as the
    // list.
    d->alarmEdit->setText(formatValue(rows.value(i.row(), QStringLiteral("wl_bjkc")), ColumnFormat::Quantity));
    d->shelfEdit->setText(text("wl_bzq"));
    d->remarkEdit->setText(text("wl_bz"));
    // "Y" in this field means available, whatever its name suggests. Any other value, an empty one
    // included, shows as stopped, and save() turns that position back into available = false.
    d->stateBox->setCurrentIndex(text("Wl_stop") == u"Y" ? 0 : 1);
    connect(d, &MaterialDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void MaterialsPage::remove()
{
    const bool types = tabs->currentIndex() == 1;
    QTableView* grid = types ? typeGrid : materialGrid;
    RowsModel* model = types ? m_types : m_materials;
    if (!grid->currentIndex().isValid()) return;
    // The two tables differ only in the prefix of their fields, so "bh" and "mc" give wllx_bh and
    // wllx_mc for a type, wl_bh and wl_mc for a material.
    const QString prefix = types ? QStringLiteral("wllx_") : QStringLiteral("wl_");
    const QString code = currentText(grid, model, prefix + QStringLiteral("bh"));
    const QString name = currentText(grid, model, prefix + QStringLiteral("mc"));
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // An empty refusal means the deletion went through. The list is read again in either case, so
    // it shows what is stored even after a refusal.
    const QString refusal = refusalOf(types ? cataloguechanges::deleteMaterialType(m_session, code, name)
                                            : cataloguechanges::deleteMaterial(m_session, code, name));
    if (!refusal.isEmpty()) tell(refusal);
    reload();
}

} // namespace lume::settings
