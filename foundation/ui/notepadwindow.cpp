// The desk notepad window: loads the document and the font settings, saves
// on every change and at closing, and formats, stamps and searches the text.
#include "foundation/ui/notepadwindow.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/notepadstore.h"
#include "foundation/ui/transparentbutton.h"

namespace lume {

namespace {

// Runs the notepad dialog: it shows one formatted document, keeps it on disk and lets the operator
// style, stamp and search it. The constructor builds the controls and then fills them, and from
// then on the control signals drive the handlers. Font, size, colour and style choices meet in
// applyFormat, which changes the selection or the editor's defaults. Changes to the text reach
// documentChanged, which writes the whole document at once, and done saves once more at closing.
// m_loading keeps handlers and saving quiet while fill works. The style directions and the search
// position live in the caller's NoteRunState, so they outlast the window.
const QString kFonts = QStringLiteral("fonts");
// Item data of the last colour entry. applyChosenColour compares against it to open the colour
// dialog instead of reading the data as a colour.
const QString kOtherColour = QStringLiteral("*other");

// Passed as a plain int to styleButton and toggleStyle, where it selects the one font attribute
// concerned.
enum StyleProperty { StyleBold, StyleItalic, StyleUnderline };

// A rectangle drawn with a one-pixel pen covers one pixel more than its width, so 13 by 13 frames
// pixels 0 to 13 of the 14-pixel picture.
QPixmap swatch(const QColor& colour)
{
    QPixmap pm(14, 14);
    pm.fill(colour);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 13, 13);
    return pm;
}

// The search button's pictures: a magnifier, lit while the pointer is over
// it and sunk while pressed.
QPixmap magnifier(const QColor& ring, const QColor& back, int shift)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid colour means no background, which leaves the picture transparent around the
    // glass.
    if (back.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    }
    // The shift comes after the background is painted, so only the glass moves. With shift 1 the
    // handle ends at 20.5 and its round cap reaches 22.25, still inside the 24 pixels.
    p.translate(shift, shift);
    p.setPen(QPen(ring, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, 11, 11));
    p.setPen(QPen(ring, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(19.5, 19.5));
    return pm;
}

// Each comparison with `style` sets one attribute, so the letter on the button is drawn in the
// style it applies: a bold B, a slanted I, an underlined U.
TransparentButton* styleButton(QWidget* parent, const char* name, const QString& caption, int style)
{
    auto* b = new TransparentButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(28, 26);
    b->setTextAlign(TransparentButton::ttaCenter);
    QFont f = b->font();
    f.setPointSize(11);
    f.setBold(style == StyleBold);
    f.setItalic(style == StyleItalic);
    f.setUnderline(style == StyleUnderline);
    b->setFont(f);
    b->setCaption(caption);
    return b;
}

} // namespace

// buildWindow must run before fill, which writes into the controls. `state` is kept as a
// reference, so changes made here are seen by the next notepad opened with the same object.
NotepadWindow::NotepadWindow(note::NoteRunState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frm_note"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("便签记录"));
    setFixedSize(918, 606);
    buildWindow();
    fill();
}

// The settings object is created without a Qt parent, so it is deleted here; the controls go with
// their parent widgets.
NotepadWindow::~NotepadWindow() { delete m_ini; }

void NotepadWindow::showNotepad(note::NoteRunState& state, QWidget* parent)
{
    // An empty name matches any object name, so the search goes by type among the direct children
    // only. Without a parent there is nothing to search and a new window is created each time.
    QPointer<NotepadWindow> window =
        parent ? parent->findChild<NotepadWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) window = new NotepadWindow(state, parent);
    window->exec();
}

// Creates the controls, then the layout, then the connections. No settings are read here, and
// m_ini is still null throughout.
void NotepadWindow::buildWindow()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->setSpacing(4);

    bar->addWidget(new QLabel(QStringLiteral("字体"), panel));
    m_font = new QComboBox(panel);
    m_font->setObjectName(QStringLiteral("CbFont"));
    m_font->setMinimumWidth(160);
    m_font->addItems(QFontDatabase::families());
    bar->addWidget(m_font);

    bar->addWidget(new QLabel(QStringLiteral("大小"), panel));
    m_size = new QComboBox(panel);
    m_size->setObjectName(QStringLiteral("CbSize"));
    m_size->setEditable(true);
    // The list offers 1 to 20, but the box is editable, so other sizes can be typed or come from
    // the settings.
    for (int i = 1; i <= 20; ++i) m_size->addItem(QString::number(i));
    m_size->setFixedWidth(56);
    bar->addWidget(m_size);

    m_bold = styleButton(panel, "BtnBold", QStringLiteral("B"), StyleBold);
    m_italic = styleButton(panel, "BtnItalic", QStringLiteral("I"), StyleItalic);
    m_underline = styleButton(panel, "BtnUnderline", QStringLiteral("U"), StyleUnderline);
    bar->addWidget(m_bold);
    bar->addWidget(m_italic);
    bar->addWidget(m_underline);

    m_colour = new QComboBox(panel);
    m_colour->setObjectName(QStringLiteral("CbColor"));
    // The caption is what the operator sees; the name travels as item data, and lookups and the
    // colour handler use only that.
    for (const note::NamedColor& c : note::namedColors()) m_colour->addItem(QIcon(swatch(c.colour)), c.caption, c.name);
    // This entry has to stay last, because colours added later are inserted at count() - 1,
    // directly before it.
    m_colour->addItem(QStringLiteral("其他颜色…"), kOtherColour);
    bar->addWidget(m_colour);

    m_dateTime = new TransparentButton(panel);
    m_dateTime->setObjectName(QStringLiteral("BtnDateTime"));
    m_dateTime->setFixedSize(72, 26);
    m_dateTime->setTextAlign(TransparentButton::ttaCenter);
    m_dateTime->setCaption(QStringLiteral("日期时间"));
    m_dateTime->setToolTip(QStringLiteral("插入当前日期和时间"));
    bar->addWidget(m_dateTime);

    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("字符查找"), panel));
    m_find = new QLineEdit(panel);
    m_find->setObjectName(QStringLiteral("Edit1"));
    m_find->setFixedWidth(140);
    bar->addWidget(m_find);
    m_findButton = new PictureButton(panel);
    m_findButton->setObjectName(QStringLiteral("BtnFind"));
    m_findButton->setFixedSize(24, 24);
    m_findButton->setCursor(Qt::PointingHandCursor);
    m_findButton->setPic(magnifier(QColor(0x44, 0x55, 0x66), QColor(), 0));
    m_findButton->setPicUp(magnifier(QColor(0x1F, 0x6F, 0xB2), QColor(0xDD, 0xEB, 0xF7), 0));
    m_findButton->setPicDown(magnifier(QColor(0x0F, 0x3F, 0x70), QColor(0xB8, 0xD3, 0xEC), 1));
    bar->addWidget(m_findButton);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("RichEdit1"));
    m_editor->setAcceptRichText(true);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates a menu entry and ties its action to the given callable. `this` is the connection's
    // context, so the callable is dropped together with the window.
    auto addItem = [this](const char* name, const QString& text, auto slot) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    addItem("NCut", QStringLiteral("剪切"), [this] { m_editor->cut(); });
    addItem("NCopy", QStringLiteral("复制"), [this] { m_editor->copy(); });
    addItem("NPaste", QStringLiteral("粘贴"), [this] { m_editor->paste(); });
    addItem("NDelete", QStringLiteral("删除"), [this] { m_editor->textCursor().removeSelectedText(); });
    addItem("NUndo", QStringLiteral("撤销"), [this] { m_editor->undo(); });
    addItem("NAddDate", QStringLiteral("添加日期"), [this] { insertDate(); });
    addItem("NAddTime", QStringLiteral("添加时间"), [this] { insertTime(); });
    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping; mapping through the editor itself would shift the menu by the frame.
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_editor->viewport()->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_editor, 1);

    // Connected only after the boxes are filled: the first item added to an empty box changes its
    // current text, and the handler would then run while m_ini is null and m_loading is false.
    connect(m_font, &QComboBox::currentTextChanged, this, [this] { applyChosenFont(); });
    connect(m_size, &QComboBox::currentTextChanged, this, [this] { applyChosenSize(); });
    connect(m_colour, &QComboBox::currentIndexChanged, this, [this] { applyChosenColour(); });
    connect(m_bold, &TransparentButton::OnClick, this, [this] { toggleBold(); });
    connect(m_italic, &TransparentButton::OnClick, this, [this] { toggleItalic(); });
    connect(m_underline, &TransparentButton::OnClick, this, [this] { toggleUnderline(); });
    connect(m_dateTime, &TransparentButton::OnClick, this, [this] { insertDateTime(); });
    connect(m_findButton, &PictureButton::OnClick, this, [this] { findNext(); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(m_editor, &QTextEdit::textChanged, this, [this] { documentChanged(); });
}

// Loads settings first and the document second, so the text is laid out on the configured
// defaults.
void NotepadWindow::fill()
{
    m_ini = new IniFile(note::sysIniPath());
    // Must be set before the editor is touched. A textChanged from clear() would otherwise save an
    // empty document over the stored one before readMemo has read it.
    m_loading = true;
    m_editor->clear();

    const note::NoteFont f = note::readNoteFont(*m_ini);
    // The blockers last until the end of the function, so selecting the stored values does not run
    // the handlers that write them back.
    const QSignalBlocker b1(m_font), b2(m_size), b3(m_colour);

    // A font that is not installed here is put at the top of the list, so the stored name can
    // still be shown and selected.
    if (m_font->findText(f.name) < 0) m_font->insertItem(0, f.name);
    m_font->setCurrentIndex(m_font->findText(f.name));
    m_size->setCurrentText(f.size);

    QColor colour(Qt::black);
    // An unreadable colour setting falls back to black. The colour is then turned back into text,
    // so the lookup below uses the same spelling as the item data.
    if (!note::textToColor(f.color, &colour)) colour = Qt::black;
    const QString name = note::colorToText(colour);
    int index = m_colour->findData(name);
    if (index < 0) {
        // With 5 entries the new colour gets index 4 and the colour dialog's entry moves to 5. A
        // colour without a listed name shows its stored text as caption.
        m_colour->insertItem(m_colour->count() - 1, QIcon(swatch(colour)), name, name);
        index = m_colour->findData(name);
    }
    m_colour->setCurrentIndex(index);

    m_bold->setDown(f.bold);
    m_italic->setDown(f.italic);
    m_underline->setDown(f.under);

    // the settings are the editor's default text attributes
    QFont font(f.name);
    bool sizeOk = false;
    const int points = f.size.trimmed().toInt(&sizeOk);
    // A size such as "abc", "10.5" or "0" leaves the point size of the font as it is, since Qt
    // accepts only values above zero.
    if (sizeOk && points > 0) font.setPointSize(points);
    m_editor->document()->setDefaultFont(font);
    applyDefaultColour(colour);

    const note::MemoContent memo = note::readMemo();
    // When no document was found the editor just stays empty.
    if (memo.found) {
        if (memo.html) m_editor->setHtml(memo.text);
        else m_editor->setPlainText(memo.text);
    }
    // Loading must not count as an edit, or Undo could take the loaded text away.
    m_editor->document()->clearUndoRedoStacks();
    m_loading = false;
    // The search state may still hold the remainder of a text from an earlier window, whose
    // offsets do not belong to this document.
    m_state.search.reset();
}

// The palette's text colour applies to text without a foreground of its own, so text coloured
// explicitly keeps its colour.
void NotepadWindow::applyDefaultColour(const QColor& colour)
{
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Text, colour);
    m_editor->setPalette(pal);
}

// Only properties present in `format` are changed, so a new size leaves family and weight alone.
// Switching a style off also works this way: Normal weight or a false italic is a property that is
// set, not a missing one.
void NotepadWindow::applyFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = m_editor->textCursor();
    // With a selection the defaults stay untouched. The merge counts as a change of the document,
    // so textChanged follows and saves it.
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(format);
        return;
    }
    QTextDocument* doc = m_editor->document();
    QFont font = doc->defaultFont();
    if (format.hasProperty(QTextFormat::FontFamilies)) font.setFamilies(format.fontFamilies().toStringList());
    if (format.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(format.fontPointSize());
    if (format.hasProperty(QTextFormat::FontWeight)) font.setWeight(QFont::Weight(format.fontWeight()));
    if (format.hasProperty(QTextFormat::FontItalic)) font.setItalic(format.fontItalic());
    if (format.hasProperty(QTextFormat::TextUnderlineStyle)) font.setUnderline(format.fontUnderline());
    doc->setDefaultFont(font);
    if (format.hasProperty(QTextFormat::ForegroundBrush)) applyDefaultColour(format.foreground().color());
    // what is typed next follows too, also beside text formatted otherwise
    m_editor->mergeCurrentCharFormat(format);
}

// Applies the family and then stores it under `mc`, whether it went to a selection or to the
// defaults.
void NotepadWindow::applyChosenFont()
{
    if (m_loading) return;
    const QString name = m_font->currentText();
    if (name.isEmpty()) return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    applyFormat(format);
    m_ini->writeString(kFonts, QStringLiteral("mc"), name);
}

// Runs on each edit of the box, so typing 12 applies and stores 1 first and then 12. Text that is
// not a whole number, including an empty box, changes nothing; "0" is stored but not applied.
void NotepadWindow::applyChosenSize()
{
    if (m_loading) return;
    const QString text = m_size->currentText().trimmed();
    bool ok = false;
    const int points = text.toInt(&ok);
    if (!ok) return;
    // Qt cannot show a size below 1; the setting is kept as typed
    if (points > 0) {
        QTextCharFormat format;
        format.setFontPointSize(points);
        applyFormat(format);
    }
    m_ini->writeString(kFonts, QStringLiteral("size"), text);
}

void NotepadWindow::applyChosenColour()
{
    if (m_loading) return;
    QString name = m_colour->currentData().toString();
    QColor colour;
    if (name == kOtherColour) {
        colour = QColorDialog::getColor(m_editor->palette().color(QPalette::Text), this, QStringLiteral("颜色"));
        // Cancelling the dialog yields an invalid colour; no format is applied and nothing is
        // written.
        if (!colour.isValid()) return;
        name = note::colorToText(colour);
        // Inserting before the current entry moves its index, and that signal would run this
        // handler again with the same marker and reopen the dialog. Selecting the new entry would
        // also apply the colour twice.
        const QSignalBlocker block(m_colour);
        int index = m_colour->findData(name);
        if (index < 0) {
            m_colour->insertItem(m_colour->count() - 1, QIcon(swatch(colour)), name, name);
            index = m_colour->findData(name);
        }
        m_colour->setCurrentIndex(index);
    } else if (!note::textToColor(name, &colour)) {
        return;
    }
    QTextCharFormat format;
    format.setForeground(colour);
    applyFormat(format);
    m_ini->writeString(kFonts, QStringLiteral("color"), note::colorToText(colour));
}

// The direction comes from the flag alone, not from the formatting at the cursor. With `adds` true
// the first click sets Bold and flips the flag, and the next click sets Normal. The reference
// points into m_state, so the flag carries over to later windows.
void NotepadWindow::toggleStyle(bool& adds, int property)
{
    QTextCharFormat format;
    switch (property) {
    case StyleBold: format.setFontWeight(adds ? QFont::Bold : QFont::Normal); break;
    case StyleItalic: format.setFontItalic(adds); break;
    default: format.setFontUnderline(adds); break;
    }
    applyFormat(format);
    adds = !adds;
}

void NotepadWindow::toggleBold() { toggleStyle(m_state.boldAdds, StyleBold); }
void NotepadWindow::toggleItalic() { toggleStyle(m_state.italicAdds, StyleItalic); }
void NotepadWindow::toggleUnderline() { toggleStyle(m_state.underAdds, StyleUnderline); }

void NotepadWindow::insertDateTime()
{
    // textCursor() returns a copy, so the advanced cursor is handed back to leave the caret behind
    // the stamp. A selection is replaced by the stamp.
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertText(note::dateTimeStamp(Clock::now()));
    m_editor->setTextCursor(cursor);
}

// Works with a cursor of its own at the end of the document, wherever the caret is. The new
// paragraph is skipped in an empty document, which would otherwise begin with a blank line.
void NotepadWindow::appendLine(const QString& text)
{
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_editor->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text);
}

void NotepadWindow::insertDate() { appendLine(note::shortDate(Clock::today())); }
void NotepadWindow::insertTime() { appendLine(note::longTime(Clock::now().time())); }

void NotepadWindow::findNext()
{
    // Moves the focus out of the search field, so the match is shown as the active selection of
    // the editor.
    m_editor->setFocus();
    int length = 0;
    const int start = m_state.search.next(m_editor->toPlainText(), m_find->text(), &length);
    if (start < 0) {
        showWarning(QStringLiteral("没有您要找的字符！"));
        return;
    }
    QTextCursor cursor = m_editor->textCursor();
    // Plain-text offsets serve as document positions because each paragraph break counts as one
    // character in both. A match at 5 with length 3 puts the anchor at 5 and the cursor at 8,
    // selecting characters 5 to 7.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

// Each change writes the complete document, not just the difference; changes made by fill are
// skipped.
void NotepadWindow::documentChanged()
{
    if (m_loading) return;
    saveDocument();
}

bool NotepadWindow::saveDocument()
{
    QString error;
    if (note::writeMemo(m_editor->toHtml(), &error)) return true;
    showError(QStringLiteral("便签记录保存失败：%1").arg(error));
    return false;
}

// Accepting, rejecting and closing the dialog all pass through here. The result of the save is not
// consulted, so after an error box the window still closes.
void NotepadWindow::done(int result)
{
    saveDocument();
    QDialog::done(result);
}

} // namespace lume
