// The report designer's window: tool buttons, the page, the fields the
// printing fills and the property panel of the selected object.
#include "foundation/report/ui/reportdesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/report/ui/designcanvas.h"

namespace lume::report {

namespace {

// Edits one print template held in memory, m_report, which the canvas draws and changes through a
// pointer and the property panel reads and writes. An edit runs between beginChange, which stores
// a copy of the whole template for undo, and endChange, which marks it modified and refreshes
// page, undo button and panel. Canvas signals feed into the same pair, so mouse, keys, buttons and
// panel share one undo list. The constructor needs its order: the widgets first, then the
// template, then the first refresh. The file is touched on load, when it is missing, and on save.
constexpr int kUndoSteps = 100;

// One row per band type. The captions fill the combo box for new bands, and addBand looks up the
// starting height here by type, so a type left out of this table could not be added.
struct BandChoice {
    BandType type;
    const char* caption;
    double height;   // mm, of a new band
};
// The order here sets just the order in the combo box. Where a new band lands in the template
// comes from bandOrder.
constexpr BandChoice kBandChoices[] = {
    {BandType::Title, "报表标题", 20},  {BandType::PageHeader, "页眉", 10}, {BandType::ColumnHeader, "列标题", 6},
    {BandType::Data, "数据", 6},        {BandType::Summary, "报表合计", 10}, {BandType::PageFooter, "页脚", 8},
};

// Auto-default is switched off because push buttons in a QDialog otherwise answer the Enter key.
// Pressing Enter in a property field would then also click a tool button.
QPushButton* button(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Keyboard tracking is off so that valueChanged waits for Enter, an arrow step or the loss of
// focus. Typing 12.5 then gives one change and one undo step, where tracking would report the
// values in between as well.
QDoubleSpinBox* millimetres(const char* name, double min, double max, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    return s;
}

bool sameFont(const FontSpec& a, const FontSpec& b)
{
    return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic;
}

// Tells applyProperties whether the panel really changed the object. When neither object has a
// font of its own, the font members are left out of the comparison, because the template's default
// font is used then and a difference there would change nothing visible.
bool sameItem(const ReportItem& a, const ReportItem& b)
{
    return a.kind == b.kind && a.rect == b.rect && a.from == b.from && a.to == b.to && a.lineWidth == b.lineWidth
        && a.text == b.text && a.fontSet == b.fontSet && (!a.fontSet || sameFont(a.font, b.font)) && a.align == b.align
        && a.wrap == b.wrap && a.format == b.format && a.file == b.file && a.imageData == b.imageData;
}

// The numeric order of the enum is the order of the bands in the template, so reordering BandType
// would move where addBand inserts.
int bandOrder(BandType type) { return int(type); }

// What the engine itself fills, offered after the printing's own fields.
const DesignerField kBuiltIns[] = {
    {QStringLiteral("#page"), QStringLiteral("页码")},       {QStringLiteral("#pages"), QStringLiteral("总页数")},
    {QStringLiteral("#line"), QStringLiteral("行号")},       {QStringLiteral("#count"), QStringLiteral("行数")},
    {QStringLiteral("#date"), QStringLiteral("打印日期")},   {QStringLiteral("#time"), QStringLiteral("打印时间")},
    {QStringLiteral("#datetime"), QStringLiteral("打印日期时间")},
};

} // namespace

// The sample is copied into the dialog, so the caller's data need not outlive it. Until refresh
// runs, the canvas has no template.
ReportDesigner::ReportDesigner(const QString& path, const QString& defaultXml, const QList<DesignerField>& fields,
                               const ReportData& sample, QWidget* parent)
    : QDialog(parent), m_path(path), m_sample(sample)
{
    // Controls get object names throughout the window, and the tests find them by these names. A
    // rename here has to be made there too.
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(path).fileName()));
    buildWindow(fields);
    load(defaultXml);
    refresh();
}

void ReportDesigner::buildWindow(const QList<DesignerField>& fields)
{
    auto* tools = new QHBoxLayout;
    auto* addText = button("BtnAddText", "文本", this);
    auto* addField = button("BtnAddField", "字段", this);
    auto* addLine = button("BtnAddLine", "直线", this);
    auto* addFrame = button("BtnAddFrame", "方框", this);
    auto* addPicture = button("BtnAddPicture", "图片", this);
    auto* remove = button("BtnDelete", "删除", this);
    m_bandType = new QComboBox(this);
    m_bandType->setObjectName(QStringLiteral("CbBandType"));
    // The type travels as the item's integer data and addBand casts it back, so the caption can be
    // reworded without touching the logic.
    for (const BandChoice& c : kBandChoices) m_bandType->addItem(QString::fromUtf8(c.caption), int(c.type));
    auto* addBand = button("BtnAddBand", "添加栏", this);
    auto* deleteBand = button("BtnDeleteBand", "删除栏", this);
    m_undoButton = button("BtnUndo", "撤销", this);
    auto* preview = button("BtnPreview", "预览", this);
    auto* save = button("BtnSave", "保存", this);
    auto* close = button("BtnClose", "关闭", this);
    // The casts give the braced list a single element type; a range-for over mixed widget pointers
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(addText), static_cast<QWidget*>(addField), static_cast<QWidget*>(addLine),
                       static_cast<QWidget*>(addFrame), static_cast<QWidget*>(addPicture), static_cast<QWidget*>(remove),
                       static_cast<QWidget*>(m_bandType), static_cast<QWidget*>(addBand),
                       static_cast<QWidget*>(deleteBand), static_cast<QWidget*>(m_undoButton),
                       static_cast<QWidget*>(preview), static_cast<QWidget*>(save), static_cast<QWidget*>(close)})
        tools->addWidget(w);
    tools->addStretch();

    m_canvas = new DesignCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setWidget(m_canvas);
    // The canvas keeps its own size and the scroll area shows scroll bars. A resizable widget
    // would be stretched to the viewport instead.
    m_scroll->setWidgetResizable(false);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("LstFields"));
    // A copy is extended, so the caller's own fields stay first in the list and the engine's names
    // follow them.
    QList<DesignerField> offered = fields;
    for (const DesignerField& f : kBuiltIns) offered.append(f);
    for (const DesignerField& f : offered) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 [%2]").arg(f.caption, f.name), m_fields);
        // The bare name is kept apart from the shown text, and addField takes it from here. For
        // the field b with caption 乙 the row shows "乙 [b]" and the data is "b".
        item->setData(Qt::UserRole, f.name);
    }
    auto* fieldBox = new QGroupBox(QStringLiteral("数据字段"), this);
    auto* fieldLayout = new QVBoxLayout(fieldBox);
    fieldLayout->addWidget(m_fields);

    auto* props = new QGroupBox(QStringLiteral("属性"), this);
    auto* form = new QFormLayout(props);
    m_text = new QLineEdit(props);
    m_text->setObjectName(QStringLiteral("EdText"));
    m_family = new QLineEdit(props);
    m_family->setObjectName(QStringLiteral("EdFontFamily"));
    m_size = new QDoubleSpinBox(props);
    m_size->setObjectName(QStringLiteral("SpFontSize"));
    m_size->setRange(4, 72);
    m_size->setDecimals(1);
    m_size->setKeyboardTracking(false);
    m_bold = new QCheckBox(QStringLiteral("粗体"), props);
    m_bold->setObjectName(QStringLiteral("CkBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), props);
    m_italic->setObjectName(QStringLiteral("CkItalic"));
    m_align = new QComboBox(props);
    m_align->setObjectName(QStringLiteral("CbAlign"));
    // The order of these three entries is fixed by showProperties, which selects them by index: 0
    // left, 1 centre, 2 right. Reading back goes through the item data.
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_valign = new QComboBox(props);
    m_valign->setObjectName(QStringLiteral("CbValign"));
    // Again index and meaning are tied to showProperties: 0 top, 1 middle, 2 bottom.
    m_valign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    m_valign->addItem(QStringLiteral("中间"), int(Qt::AlignVCenter));
    m_valign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), props);
    m_wrap->setObjectName(QStringLiteral("CkWrap"));
    m_format = new QComboBox(props);
    m_format->setObjectName(QStringLiteral("CbFormat"));
    // The listed formats are suggestions and another can be typed. The first entry is empty, which
    // stands for no format.
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0.00"),
                        QStringLiteral("yyyy-MM-dd")});
    m_border = new QDoubleSpinBox(props);
    m_border->setObjectName(QStringLiteral("SpBorder"));
    m_border->setRange(0, 5);
    m_border->setDecimals(1);
    m_border->setSingleStep(0.1);
    m_border->setKeyboardTracking(false);
    m_x = millimetres("SpX", 0, 1000, props);
    m_y = millimetres("SpY", 0, 1000, props);
    // Width and height accept negative values because for a line they are the offset from its
    // start to its end, which may run left or up. For objects with a rectangle applyProperties
    // raises them to at least 1 mm.
    m_width = millimetres("SpWidth", -1000, 1000, props);
    m_height = millimetres("SpHeight", -1000, 1000, props);
    m_bandHeight = millimetres("SpBandHeight", 1, 1000, props);
    form->addRow(QStringLiteral("文字"), m_text);
    form->addRow(QStringLiteral("字体"), m_family);
    form->addRow(QStringLiteral("字号"), m_size);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_wrap);
    form->addRow(QString(), styles);
    form->addRow(QStringLiteral("水平对齐"), m_align);
    form->addRow(QStringLiteral("垂直对齐"), m_valign);
    form->addRow(QStringLiteral("数字格式"), m_format);
    form->addRow(QStringLiteral("边框/线宽"), m_border);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_width);
    form->addRow(QStringLiteral("高"), m_height);
    form->addRow(QStringLiteral("栏高"), m_bandHeight);

    auto* side = new QVBoxLayout;
    side->addWidget(fieldBox, 1);
    side->addWidget(props);
    auto* body = new QHBoxLayout;
    body->addWidget(m_scroll, 1);
    body->addLayout(side);
    auto* top = new QVBoxLayout(this);
    top->addLayout(tools);
    top->addLayout(body, 1);
    resize(1100, 760);

    // The kind is not set here or in addField, so both depend on a new ReportItem being a text.
    // Position 0,0 is the band's top left corner.
    connect(addText, &QPushButton::clicked, this, [this] {
        ReportItem item;
        item.rect = QRectF(0, 0, 30, 6);
        item.text = QStringLiteral("文本");
        addItem(item);
    });
    connect(addField, &QPushButton::clicked, this, &ReportDesigner::addField);
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ReportDesigner::addField);
    // A line is described by its two end points and not by rect, so this one starts as a level
    // stroke 40 mm long.
    connect(addLine, &QPushButton::clicked, this, [this] {
        ReportItem item;
        item.kind = ReportItem::Kind::Line;
        item.from = QPointF(0, 0);
        item.to = QPointF(40, 0);
        addItem(item);
    });
    connect(addFrame, &QPushButton::clicked, this, [this] {
        ReportItem item;
        item.kind = ReportItem::Kind::Frame;
        item.rect = QRectF(0, 0, 40, 10);
        addItem(item);
    });
    connect(addPicture, &QPushButton::clicked, this, &ReportDesigner::addPicture);
    connect(remove, &QPushButton::clicked, this, &ReportDesigner::deleteSelected);
    connect(addBand, &QPushButton::clicked, this, &ReportDesigner::addBand);
    connect(deleteBand, &QPushButton::clicked, this, &ReportDesigner::deleteBand);
    connect(m_undoButton, &QPushButton::clicked, this, &ReportDesigner::undo);
    connect(preview, &QPushButton::clicked, this, &ReportDesigner::preview);
    connect(save, &QPushButton::clicked, this, &ReportDesigner::save);
    // QDialog's close event calls reject() while the dialog is visible, so the question about
    // unsaved changes is asked on this path too.
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // A new selection just refills the panel and makes no undo step. The two change signals have
    // to arrive as a pair around the canvas's edit: the first stores the old template, the second
    // shows the new one.
    connect(m_canvas, &DesignCanvas::selectionChanged, this, &ReportDesigner::showProperties);
    connect(m_canvas, &DesignCanvas::aboutToChange, this, &ReportDesigner::beginChange);
    connect(m_canvas, &DesignCanvas::changed, this, &ReportDesigner::endChange);
    connect(m_canvas, &DesignCanvas::deleteRequested, this, &ReportDesigner::deleteSelected);

    // One handler serves the whole panel, since applyProperties reads the controls together and
    // compares the result. These connections come after the controls are filled, because setting a
    // range or adding the first combo entry already sends change signals.
    const auto apply = [this] { applyProperties(); };
    connect(m_text, &QLineEdit::editingFinished, this, apply);
    connect(m_family, &QLineEdit::editingFinished, this, apply);
    connect(m_format->lineEdit(), &QLineEdit::editingFinished, this, apply);
    // Picking an entry from the list does not end an edit of the line, so it needs its own signal
    // beside editingFinished.
    connect(m_format, &QComboBox::activated, this, apply);
    for (QDoubleSpinBox* s : {m_size, m_border, m_x, m_y, m_width, m_height, m_bandHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
    for (QCheckBox* c : {m_bold, m_italic, m_wrap}) connect(c, &QCheckBox::toggled, this, apply);
    // currentIndexChanged also fires when code sets the index, as showProperties does. The
    // m_showing flag keeps that from being taken for an edit.
    for (QComboBox* c : {m_align, m_valign}) connect(c, &QComboBox::currentIndexChanged, this, apply);
}

// Fills m_report from the file or from the default. In the three outcomes m_modified stays false,
// so closing without an edit asks nothing and, for a damaged file, writes nothing.
void ReportDesigner::load(const QString& defaultXml)
{
    // A missing file is created at once, together with its folder. If that fails the operator is
    // told, and the designer still opens with the default in memory.
    if (!QFileInfo::exists(m_path)) {
        m_report = ReportTemplate::fromXml(defaultXml);
        QString error;
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath()) || !m_report.save(m_path, &error))
            showError(QStringLiteral("无法创建报表文件 %1：%2").arg(m_path, error));
        return;
    }
    bool ok = false;
    QString error;
    m_report = ReportTemplate::fromFile(m_path, &ok, &error);
    if (!ok) {
        // The damaged file stays until the operator saves over it.
        m_report = ReportTemplate::fromXml(defaultXml);
        showWarning(QStringLiteral("报表文件 %1 无法读取（%2），已载入默认格式。").arg(m_path, error));
    }
}

// Brings the window in line with m_report after it was edited or replaced. The canvas is told
// first, because showProperties takes the selected indexes from it.
void ReportDesigner::refresh()
{
    m_canvas->setReport(&m_report);
    m_undoButton->setEnabled(!m_undo.isEmpty());
    showProperties();
}

// Gives a pointer into the template's lists, or null when no object is selected or an index no
// longer fits, which can happen once an undo has shortened a list. The pointer must not be kept
// across beginChange or a change to the lists: the non-const access here detaches shared data, so
// it has to be fetched again.
ReportItem* ReportDesigner::selectedItem()
{
    const int b = m_canvas->selectedBand(), i = m_canvas->selectedItem();
    if (b < 0 || b >= m_report.bands.size() || i < 0 || i >= m_report.bands.at(b).items.size()) return nullptr;
    return &m_report.bands[b].items[i];
}

// Fills the panel from the selection. Setting the controls sends the same signals as a user's
// edit, so m_showing stays true until the last one is set. Without it the first setter would make
// applyProperties write a mixture of old and new values into the object.
void ReportDesigner::showProperties()
{
    m_showing = true;
    const ReportItem* item = selectedItem();
    const bool isText = item && item->kind == ReportItem::Kind::Text;
    // These settings apply to texts. For another kind of object, or for none, they are greyed out.
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_family), static_cast<QWidget*>(m_size),
                       static_cast<QWidget*>(m_bold), static_cast<QWidget*>(m_italic), static_cast<QWidget*>(m_align),
                       static_cast<QWidget*>(m_valign), static_cast<QWidget*>(m_wrap), static_cast<QWidget*>(m_format)})
        w->setEnabled(isText);
    for (QWidget* w : {m_border, m_x, m_y, m_width, m_height}) w->setEnabled(item != nullptr);
    const int band = m_canvas->selectedBand();
    m_bandHeight->setEnabled(band >= 0);
    // With no band selected the box shows 1, the lowest value its range allows.
    m_bandHeight->setValue(band >= 0 ? m_report.bands.at(band).height : 1);
    if (item) {
        // A text without its own font shows the template's default one, so the panel displays what
        // will be printed.
        const FontSpec& font = item->fontSet ? item->font : m_report.defaultFont;
        m_text->setText(isText ? item->text : QString());
        m_family->setText(isText ? font.family : QString());
        m_size->setValue(font.pointSize);
        m_bold->setChecked(isText && font.bold);
        m_italic->setChecked(isText && font.italic);
        m_wrap->setChecked(isText && item->wrap);
        // Turns the flags into the list index. AlignRight with AlignVCenter gives 2 here and 1 in
        // the next list. An object with no horizontal flag counts as left, and one with no
        // vertical flag as middle.
        m_align->setCurrentIndex(item->align & Qt::AlignHCenter ? 1 : item->align & Qt::AlignRight ? 2 : 0);
        m_valign->setCurrentIndex(item->align & Qt::AlignTop ? 0 : item->align & Qt::AlignBottom ? 2 : 1);
        m_format->setCurrentText(isText ? item->format : QString());
        m_border->setValue(item->lineWidth);
        // For a line the size boxes show end minus start. From (10, 5) to (4, 5) shows a width of
        // -6 and a height of 0.
        if (item->kind == ReportItem::Kind::Line) {
            m_x->setValue(item->from.x());
            m_y->setValue(item->from.y());
            m_width->setValue(item->to.x() - item->from.x());
            m_height->setValue(item->to.y() - item->from.y());
        } else {
            m_x->setValue(item->rect.x());
            m_y->setValue(item->rect.y());
            m_width->setValue(item->rect.width());
            m_height->setValue(item->rect.height());
        }
    } else {
        // The number boxes keep their last values but are disabled. That does no harm, since
        // applyProperties looks just at the band height when no object is selected.
        m_text->clear();
        m_family->clear();
        m_format->setCurrentText(QString());
    }
    m_showing = false;
}

// Builds the object the panel describes as a copy, compares it with the current one, and changes
// the template only if they differ. It may therefore be called by any control at any time, even
// when a field merely loses the focus.
void ReportDesigner::applyProperties()
{
    if (m_showing) return;
    const int band = m_canvas->selectedBand();
    if (band < 0 || band >= m_report.bands.size()) return;
    ReportItem* current = selectedItem();
    const double bandHeight = m_bandHeight->value();
    // With the band itself selected, its height is the one thing the panel can change.
    if (!current) {
        if (bandHeight == m_report.bands.at(band).height) return;
        beginChange();
        m_report.bands[band].height = bandHeight;
        endChange();
        return;
    }
    ReportItem item = *current;
    item.lineWidth = m_border->value();
    if (item.kind == ReportItem::Kind::Line) {
        item.from = QPointF(m_x->value(), m_y->value());
        // The end is computed from the start, so a new left or top value moves the whole line.
        // Start (5, 2) with width 40 and height 0 ends at (45, 2).
        item.to = item.from + QPointF(m_width->value(), m_height->value());
    } else {
        // A rectangle keeps at least 1 mm each way: an entered width of -3 becomes 1, and the
        // refresh then shows that 1 in the panel.
        item.rect = QRectF(m_x->value(), m_y->value(), qMax(1.0, m_width->value()), qMax(1.0, m_height->value()));
    }
    if (item.kind == ReportItem::Kind::Text) {
        item.text = m_text->text();
        FontSpec font;
        // An emptied or blank family name falls back to the template's default family.
        font.family = m_family->text().trimmed().isEmpty() ? m_report.defaultFont.family : m_family->text().trimmed();
        font.pointSize = m_size->value();
        font.bold = m_bold->isChecked();
        font.italic = m_italic->isChecked();
        // A text keeps following the template's font until one of its own is set.
        if (item.fontSet || !sameFont(font, m_report.defaultFont)) {
            item.font = font;
            item.fontSet = true;
        }
        // Each list supplies one flag, so the stored alignment has exactly one horizontal and one
        // vertical part.
        item.align = Qt::Alignment(m_align->currentData().toInt() | m_valign->currentData().toInt());
        item.wrap = m_wrap->isChecked();
        item.format = m_format->currentText().trimmed();
    }
    // The band height can be edited while an object is selected, so it is checked beside the
    // object and goes into the same undo step.
    const bool bandChanged = bandHeight != m_report.bands.at(band).height;
    if (sameItem(item, *current) && !bandChanged) return;
    // From here on the old pointer must not be used. beginChange puts a copy of the template on
    // the undo list, and Qt's lists share their data until one side detaches. Writing through the
    // old pointer would alter the undo copy as well, so the object is fetched anew, which detaches
    // first.
    beginChange();
    *selectedItem() = item;
    m_report.bands[band].height = bandHeight;
    endChange();
}

// Must run before the template is touched. The whole template is stored, so no edit needs its own
// reverse step, and unchanged parts stay shared between the copies.
void ReportDesigner::beginChange()
{
    m_undo.append(m_report);
    // The list is capped at kUndoSteps: the 101st entry pushes out the oldest one.
    if (m_undo.size() > kUndoSteps) m_undo.removeFirst();
}

void ReportDesigner::endChange()
{
    m_modified = true;
    refresh();
}

// Goes back one step, and there is no redo. Saving does not clear the list, so an undo after a
// save takes the template away from what the file holds; for that reason it counts as modified.
void ReportDesigner::undo()
{
    if (m_undo.isEmpty()) return;
    m_report = m_undo.takeLast();
    m_modified = true;
    refresh();
}

// Gives -1 only when the template has no bands, which addItem answers with a message.
int ReportDesigner::targetBand() const
{
    const int selected = m_canvas->selectedBand();
    if (selected >= 0 && selected < m_report.bands.size()) return selected;
    for (int b = 0; b < m_report.bands.size(); ++b)
        if (m_report.bands.at(b).type == BandType::Data) return b;
    return m_report.bands.isEmpty() ? -1 : 0;
}

// Appends the object and selects it, so the panel is ready for it at once. The refusal comes
// before beginChange and leaves no undo step.
void ReportDesigner::addItem(ReportItem item)
{
    const int band = targetBand();
    if (band < 0) {
        showInfo(QStringLiteral("请先添加一个栏！"));
        return;
    }
    beginChange();
    m_report.bands[band].items.append(item);
    // The canvas is given the changed template before it is asked to select, so the index of the
    // new last object exists by then.
    m_canvas->setReport(&m_report);
    m_canvas->select(band, int(m_report.bands.at(band).items.size()) - 1);
    endChange();
}

// Serves both the button and a double click in the list. The double-clicked row is also the
// current one, so the signal's argument is not needed.
void ReportDesigner::addField()
{
    const QListWidgetItem* chosen = m_fields->currentItem();
    if (!chosen) {
        showInfo(QStringLiteral("请先在列表中选择一个字段！"));
        return;
    }
    ReportItem item;
    item.rect = QRectF(0, 0, 30, 6);
    // The brackets mark a field inside a text: the name b becomes "[b]", and more text can be
    // typed around it later.
    item.text = u'[' + chosen->data(Qt::UserRole).toString() + u']';
    addItem(item);
}

void ReportDesigner::addPicture()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                      QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("无法读取图片 %1：%2").arg(file, f.errorString()));
        return;
    }
    ReportItem item;
    item.kind = ReportItem::Kind::Picture;
    item.rect = QRectF(0, 0, 30, 15);
    // Embedded, so the template carries its picture wherever it is copied.
    item.imageData = f.readAll();
    addItem(item);
}

void ReportDesigner::deleteSelected()
{
    // The indexes are read first and selectedItem then confirms that they fit, so removeAt gets a
    // valid index.
    const int band = m_canvas->selectedBand(), index = m_canvas->selectedItem();
    if (!selectedItem()) return;
    beginChange();
    m_report.bands[band].items.removeAt(index);
    // The band stays selected, and the next new object goes into it.
    m_canvas->select(band, -1);
    endChange();
}

// Inserts an empty band at its place in the printing order and selects it. A type that is already
// present is refused before an undo step is made.
void ReportDesigner::addBand()
{
    const auto type = BandType(m_bandType->currentData().toInt());
    // The engine prints one band of each type.
    if (m_report.band(type)) {
        showInfo(QStringLiteral("报表中已有【%1】栏！").arg(m_bandType->currentText()));
        return;
    }
    ReportBand band;
    band.type = type;
    for (const BandChoice& c : kBandChoices)
        if (c.type == type) band.height = c.height;
    // Passes the bands that come earlier. With title and data present, a column header passes the
    // title, stops at the data band and goes in at index 1.
    int at = 0;
    while (at < m_report.bands.size() && bandOrder(m_report.bands.at(at).type) < bandOrder(type)) ++at;
    beginChange();
    m_report.bands.insert(at, band);
    m_canvas->setReport(&m_report);
    m_canvas->select(at, -1);
    endChange();
}

// The band goes together with its objects, and one undo brings them all back.
void ReportDesigner::deleteBand()
{
    const int band = m_canvas->selectedBand();
    if (band < 0 || band >= m_report.bands.size()) {
        showInfo(QStringLiteral("请先选择一个栏！"));
        return;
    }
    beginChange();
    m_report.bands.removeAt(band);
    // The later bands have moved up by one, so the old index would now point to a different band.
    // Nothing is selected, and new objects go where targetBand decides.
    m_canvas->select(-1, -1);
    endChange();
}

// Prints the template in memory, so changes that are not saved yet are seen as well.
void ReportDesigner::preview()
{
    previewReport(m_report, m_sample, this);
}

// The modified flag is cleared on success only. After a failure reject still asks, and the
// operator can try again.
bool ReportDesigner::save()
{
    QString error;
    if (!m_report.save(m_path, &error)) {
        showError(QStringLiteral("保存失败！%1").arg(error));
        return false;
    }
    m_modified = false;
    showInfo(QStringLiteral("保存成功！"));
    return true;
}

void ReportDesigner::reject()
{
    // Escape, the close button and the window's frame all end here.
    if (m_modified) {
        const int answer = askYesNoCancel(QStringLiteral("报表已修改，是否保存？"));
        // Save runs only for Yes, and if it fails the dialog stays open so that the work is not
        // lost. No goes on and closes without writing.
        if (answer == MsgCancel || (answer == MsgYes && !save())) return;
    }
    QDialog::reject();
}

} // namespace lume::report
