// The desk notepad: its font settings, saving and reloading with formatting,
// style buttons, stamps, the find-next search and older documents.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fulldisk.h"
#include "testsupport/testmain.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/notepadstore.h"
#include "foundation/ui/notepadwindow.h"
#include "foundation/ui/transparentbutton.h"

using lume::NotepadWindow;
using lume::PictureButton;
using lume::TransparentButton;
namespace note = lume::note;

// Drives a real notepad window with sent mouse and key events, then checks the editor, the
// controls, the recorded messages and the files on disk. Before each case, init sets up a
// temporary home folder, a fixed clock and a new run state; open builds the window on these, and
// cleanup takes them down again. The run state and the home folder outlive a window, so cases that
// open twice can tell what the next window takes over. The RTF, colour and full-disk cases call
// the note functions directly, without a window.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Sends press and release straight to the widget, so its handlers have finished when this returns
// and the caller can check the result on the next line.
void clickButton(QWidget* w)
{
    const QPoint p(3, 3);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    // A release names the left button as the cause but reports no button as still held, which is
    // why the two button arguments differ from those of the press.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// A file that is absent or cannot be opened reads as empty. The settings test relies on this when
// it compares a file that was never written with an empty text.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs init and cleanup around each data row, not only around each test function, so no
// row sees the files, messages or run state of the row before.
class TestNotepad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithSettings_data();
    void opensWithSettings();
    void choicesWriteSettings_data();
    void choicesWriteSettings();
    void formattingSurvivesReload();
    void styleButtonsAlternate_data();
    void styleButtonsAlternate();
    void noSelectionSetsDefaults();
    void stamp_data();
    void stamp();
    void addDateAndTime();
    void search_data();
    void search();
    void searchStepsThroughTheFirstText();
    void closingSaves_data();
    void closingSaves();
    void saveFailureReported();
    void fullDiskKeepsTheNotes();
    void olderDocument();
    void rtfText_data();
    void rtfText();
    void colourText_data();
    void colourText();
    void opensModally();

private:
    NotepadWindow* open();
    void writeIni(const QByteArray& text);
    // Needs an open window. The name must match the child's object name and T its class, because
    // findChild gives null otherwise.
    template <class T> T* part(const char* name) { return m_window->findChild<T*>(QString::fromLatin1(name)); }
    QTextEdit* editor() { return part<QTextEdit>("RichEdit1"); }

    QTemporaryDir* m_home = nullptr;
    lume::test::FakeMessages* m_messages = nullptr;
    note::NoteRunState m_state;   // the main window's
    // Becomes null by itself when the window is destroyed. The tests use that to tell a deleted
    // window from a hidden one, and deleting through it again does no harm.
    QPointer<NotepadWindow> m_window;
};

void TestNotepad::init()
{
    m_home = new QTemporaryDir;
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_state = note::NoteRunState();
    // The stamp, date and time texts expected below come from this moment: 2024年05月05日 14:30,
    // 2024-05-05 and 14:30:07.
    lume::Clock::set(QDateTime(QDate(2024, 5, 5), QTime(14, 30, 7)));
    m_messages = new lume::test::FakeMessages;
}

void TestNotepad::cleanup()
{
    // The window goes first, while the message recorder, the fixed clock and the home folder it
    // was opened with are still in place.
    delete m_window;
    delete m_messages;
    m_messages = nullptr;
    lume::Clock::reset();
    qunsetenv("LUME_HOME");
    // Deleting the QTemporaryDir also removes the folder with the settings and documents the case
    // wrote in it.
    delete m_home;
    m_home = nullptr;
}

NotepadWindow* TestNotepad::open()
{
    // At most one window exists at a time. This also removes a window that was closed but still
    // waits for its deferred deletion.
    delete m_window;
    m_window = new NotepadWindow(m_state);
    m_window->show();
    return m_window;
}

// Call it before open(), since the tests expect the settings to be in effect once the window is
// up. The file is flushed and closed when f leaves scope.
void TestNotepad::writeIni(const QByteArray& text)
{
    QFile f(lume::appPath(QStringLiteral("sysini.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void TestNotepad::opensWithSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QList<int>>("pressed");   // bold, italic, underline
    QTest::newRow("no settings file") << QByteArray() << "9" << "宋体" << "clBlack" << QColor(Qt::black)
                                      << QList<int>{0, 0, 0};
    // An empty size switches off the whole section: 黑体, clRed and bold=1 are all ignored and the
    // defaults 9, 宋体 and black apply.
    QTest::newRow("size empty, font set") << QByteArray("[fonts]\nsize=\nmc=黑体\ncolor=clRed\nbold=1\n")
                                          << "9" << "宋体" << "clBlack" << QColor(Qt::black) << QList<int>{0, 0, 0};
    QTest::newRow("every key") << QByteArray("[fonts]\nsize=14\nmc=Noto Sans CJK SC\ncolor=clRed\nbold=1\nitalic=0\nunder=1\n")
                               << "14" << "Noto Sans CJK SC" << "clRed" << QColor(Qt::red) << QList<int>{1, 0, 1};
    // Section and key names match in any case, and keys that are absent fall back one by one, so
    // only the size differs from the defaults here.
    QTest::newRow("size only") << QByteArray("[FONTS]\nSize=12\n") << "12" << "宋体" << "clBlack"
                               << QColor(Qt::black) << QList<int>{0, 0, 0};
    // The digits run blue, green, red: 80 is blue, 40 green and 20 red, which gives QColor(0x20,
    // 0x40, 0x80).
    QTest::newRow("colour without a name") << QByteArray("[fonts]\nsize=10\ncolor=$00804020\n") << "10" << "宋体"
                                           << "$00804020" << QColor(0x20, 0x40, 0x80) << QList<int>{0, 0, 0};
    // A colour that cannot be read falls back to black alone; the size 10 beside it still counts.
    QTest::newRow("unreadable colour") << QByteArray("[fonts]\nsize=10\ncolor=bright\n") << "10" << "宋体"
                                       << "clBlack" << QColor(Qt::black) << QList<int>{0, 0, 0};
}

void TestNotepad::opensWithSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, size);
    QFETCH(QString, font);
    QFETCH(QString, colour);
    QFETCH(QColor, ink);
    QFETCH(QList<int>, pressed);
    // The row without settings leaves the file out altogether rather than writing an empty one.
    if (!ini.isEmpty()) writeIni(ini);
    open();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("便签记录"));
    QCOMPARE(m_window->size(), QSize(918, 606));
    QCOMPARE(part<QComboBox>("CbSize")->currentText(), size);
    QCOMPARE(part<QComboBox>("CbFont")->currentText(), font);
    // Compared by item data, which holds the colour as it is written in the settings, including a
    // value such as $00804020 that has no name.
    QCOMPARE(part<QComboBox>("CbColor")->currentData().toString(), colour);
    QCOMPARE(part<TransparentButton>("BtnBold")->Down(), pressed.at(0) == 1);
    QCOMPARE(part<TransparentButton>("BtnItalic")->Down(), pressed.at(1) == 1);
    QCOMPARE(part<TransparentButton>("BtnUnderline")->Down(), pressed.at(2) == 1);
    // the settings are what new text is written in
    QCOMPARE(editor()->document()->defaultFont().family(), font);
    QCOMPARE(editor()->document()->defaultFont().pointSize(), size.toInt());
    QCOMPARE(editor()->palette().color(QPalette::Text), ink);
    // opening writes nothing back
    QCOMPARE(readFile(note::sysIniPath()), ini);
}

void TestNotepad::choicesWriteSettings_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");   // empty: nothing written
    QTest::newRow("size") << "CbSize" << "16" << "size" << "16";
    QTest::newRow("size with blanks") << "CbSize" << " 12 " << "size" << "12";
    // Text that is no number is neither stored nor applied: the key stays unwritten and the font
    // keeps its size of 9.
    QTest::newRow("size not a number") << "CbSize" << "1a" << "size" << "";
    QTest::newRow("font") << "CbFont" << "Noto Serif CJK SC" << "mc" << "Noto Serif CJK SC";
    QTest::newRow("named colour") << "CbColor" << "clBlue" << "color" << "clBlue";
    QTest::newRow("another named colour") << "CbColor" << "clTeal" << "color" << "clTeal";
}

void TestNotepad::choicesWriteSettings()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    open();
    auto* box = m_window->findChild<QComboBox*>(control);
    QVERIFY(box);
    // Colours are picked by their stored name and fonts by their list entry, while the size is
    // typed as free text, so that blanks and letters can be tried too.
    if (control == "CbColor") box->setCurrentIndex(box->findData(value));
    else if (control == "CbFont") box->setCurrentIndex(box->findText(value));
    else box->setCurrentText(value);

    // Read only after the choice was made, with the window still open, so the value must have been
    // written at once and not at closing.
    const lume::IniFile ini(note::sysIniPath());
    QCOMPARE(ini.readString(QStringLiteral("fonts"), key), stored);
    // The note is empty and nothing is selected, so a choice changes the document's default font
    // or the editor's palette instead of a piece of text.
    const QFont font = editor()->document()->defaultFont();
    if (control == "CbSize") QCOMPARE(font.pointSize(), stored.isEmpty() ? 9 : stored.toInt());
    if (control == "CbFont") QCOMPARE(font.family(), value);
    if (control == "CbColor") {
        QColor c;
        QVERIFY(note::textToColor(value, &c));
        QCOMPARE(editor()->palette().color(QPalette::Text), c);
    }
}

void TestNotepad::formattingSurvivesReload()
{
    open();
    editor()->insertPlainText(QStringLiteral("你好世界 hello"));
    QTextCursor c = editor()->textCursor();
    // Positions 2 to 4 select 世界. The selection stays in place through the four changes below, so
    // bold, colour, size and font all land on the same two characters.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    editor()->setTextCursor(c);
    clickButton(part<TransparentButton>("BtnBold"));
    auto* colour = part<QComboBox>("CbColor");
    colour->setCurrentIndex(colour->findData(QStringLiteral("clRed")));
    part<QComboBox>("CbSize")->setCurrentText(QStringLiteral("18"));
    auto* font = part<QComboBox>("CbFont");
    font->setCurrentIndex(font->findText(QStringLiteral("Noto Serif CJK SC")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    // Escape may have deleted the window already or only hidden it; both count as closed here.
    QVERIFY(!m_window || !m_window->isVisible());

    QVERIFY(QFile::exists(note::memoPath()));
    QVERIFY(!QFile::exists(note::legacyMemoPath()));
    // A deferred deletion normally waits for the event loop, which does not run here, so it is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);

    open();
    QCOMPARE(editor()->toPlainText(), QStringLiteral("你好世界 hello"));
    QTextCursor at(editor()->document());
    // charFormat describes the character before the position, so 3 reads the third character and 1
    // the first.
    at.setPosition(3);   // on 世
    const QTextCharFormat marked = at.charFormat();
    QCOMPARE(marked.fontWeight(), int(QFont::Bold));
    QCOMPARE(marked.foreground().color(), QColor(Qt::red));
    QCOMPARE(marked.fontPointSize(), 18.0);
    QCOMPARE(marked.fontFamilies().toStringList().value(0), QStringLiteral("Noto Serif CJK SC"));
    at.setPosition(1);   // on 你
    // The unselected text must come back without the bold and the red, which shows that the
    // formatting was saved per character and not for the whole note.
    const QTextCharFormat plain = at.charFormat();
    QVERIFY(plain.fontWeight() != int(QFont::Bold));
    QVERIFY(plain.foreground().color() != QColor(Qt::red));
}

void TestNotepad::styleButtonsAlternate_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("bold") << "BtnBold";
    QTest::newRow("italic") << "BtnItalic";
    QTest::newRow("underline") << "BtnUnderline";
}

void TestNotepad::styleButtonsAlternate()
{
    QFETCH(QString, button);
    auto styled = [&](const QTextCharFormat& f) {
        if (button == "BtnBold") return f.fontWeight() == QFont::Bold;
        if (button == "BtnItalic") return f.fontItalic();
        return f.fontUnderline();
    };
    // Gives the format of the character before pos, so charAt(3) looks at the c of abcdef, well
    // inside the selection.
    auto charAt = [&](int pos) {
        QTextCursor c(editor()->document());
        c.setPosition(pos);
        return c.charFormat();
    };
    auto selectAll = [&] {
        QTextCursor c(editor()->document());
        c.select(QTextCursor::Document);
        editor()->setTextCursor(c);
    };
    open();
    editor()->insertPlainText(QStringLiteral("abcdef"));
    selectAll();
    auto* b = m_window->findChild<TransparentButton*>(button);
    // Three clicks on one selection go on, off, on. The odd number leaves the style on, so the
    // note is saved with it and the next window starts from there.
    clickButton(b);
    QVERIFY(styled(charAt(3)));
    clickButton(b);
    QVERIFY(!styled(charAt(3)));
    clickButton(b);
    QVERIFY(styled(charAt(3)));
    QVERIFY(!b->Down());   // the clicks leave the pressed look alone

    // the next window of the same run goes on where the last one stopped
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    QVERIFY(styled(charAt(3)));
    // The new window has its own editor and cursor, so the text must be selected again. The first
    // click there has to remove the style, not apply it a second time.
    selectAll();
    clickButton(m_window->findChild<TransparentButton*>(button));
    QVERIFY(!styled(charAt(3)));
}

void TestNotepad::noSelectionSetsDefaults()
{
    open();
    auto typedFont = [&](int pos) {
        QTextCursor c(editor()->document());
        c.setPosition(pos);
        // A character format may leave the size or the style unset; resolving against the default
        // font fills these in, so the result is what the character is shown with.
        return c.charFormat().font().resolve(editor()->document()->defaultFont());
    };
    // Without a selection the button and the size box change the document's default font, which
    // the text typed next then takes on.
    clickButton(part<TransparentButton>("BtnItalic"));
    part<QComboBox>("CbSize")->setCurrentText(QStringLiteral("15"));
    QVERIFY(editor()->document()->defaultFont().italic());
    QCOMPARE(editor()->document()->defaultFont().pointSize(), 15);
    QTest::keyClicks(editor(), QStringLiteral("xy"));
    QVERIFY(typedFont(2).italic());
    QCOMPARE(typedFont(2).pointSize(), 15);
    // the second click takes the style away again, also from what follows
    clickButton(part<TransparentButton>("BtnItalic"));
    QTest::keyClicks(editor(), QStringLiteral("z"));
    QVERIFY(!typedFont(3).italic());
    // Position 3 reads the z. Its size is still 15, so the second click took back the italic and
    // nothing else.
    QCOMPARE(typedFont(3).pointSize(), 15);
    QCOMPARE(editor()->toPlainText(), QStringLiteral("xyz"));
}

void TestNotepad::stamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("result");
    QTest::newRow("at the cursor") << "ab" << 1 << 1 << "a2024年05月05日 14:30b";
    // The selection from 1 to 3 is bc, and the stamp takes its place between a and d.
    QTest::newRow("over the selection") << "abcd" << 1 << 3 << "a2024年05月05日 14:30d";
    QTest::newRow("empty note") << "" << 0 << 0 << "2024年05月05日 14:30";
}

void TestNotepad::stamp()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, result);
    open();
    editor()->setPlainText(text);
    QTextCursor c = editor()->textCursor();
    // With from and to equal, the second call selects nothing and leaves a plain cursor, so one
    // path serves both kinds of row.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor()->setTextCursor(c);
    clickButton(part<TransparentButton>("BtnDateTime"));
    QCOMPARE(editor()->toPlainText(), result);
    // The window is still open, so the stamp must have been saved as soon as it was put in.
    QCOMPARE(QString::fromUtf8(readFile(note::memoPath())).contains(QStringLiteral("2024年05月05日 14:30")), true);
    // Hours and minutes are padded to two digits, and seconds are cut off rather than rounded:
    // 9:05:59 gives 09:05.
    QCOMPARE(note::dateTimeStamp(QDateTime(QDate(2024, 12, 31), QTime(9, 5, 59))), QStringLiteral("2024年12月31日 09:05"));
}

void TestNotepad::addDateAndTime()
{
    open();
    auto* date = m_window->findChild<QAction*>(QStringLiteral("NAddDate"));
    auto* time = m_window->findChild<QAction*>(QStringLiteral("NAddTime"));
    QVERIFY(date && time);
    QCOMPARE(date->text(), QStringLiteral("添加日期"));
    QCOMPARE(time->text(), QStringLiteral("添加时间"));
    date->trigger();
    // In an empty note the date comes first, with no empty line before it.
    QCOMPARE(editor()->toPlainText(), QStringLiteral("2024-05-05"));

    editor()->setPlainText(QStringLiteral("first\nsecond"));
    QTextCursor c = editor()->textCursor();
    // The cursor is put inside the first line to show that date and time are added at the end,
    // each on a line of its own, and that the cursor stays at 2 afterwards.
    c.setPosition(2);
    editor()->setTextCursor(c);
    date->trigger();
    time->trigger();
    QCOMPARE(editor()->toPlainText(), QStringLiteral("first\nsecond\n2024-05-05\n14:30:07"));
    QCOMPARE(editor()->textCursor().position(), 2);
}

void TestNotepad::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QList<int>>("starts");   // per search; -1 = the message
    // A search goes on one character after the last start, not after the whole match: aa is found
    // at 0 and again at 1. From 2 only one a is left, which brings the message, and the fourth
    // search begins at the top.
    QTest::newRow("overlapping, then from the top") << "aaa" << "aa" << false << QList<int>{0, 1, -1, 0};
    QTest::newRow("absent") << "hello" << "xyz" << true << QList<int>{-1, -1};
    // The blanks around lo are dropped, so it is found inside hello at 3 as well as at 6, where it
    // follows a blank.
    QTest::newRow("trimmed search text") << "hello lo" << "  lo " << true << QList<int>{3, 6, -1};
    QTest::newRow("blank search text") << "abc" << "   " << false << QList<int>{-1};
    QTest::newRow("Chinese") << "客房房间" << "房" << false << QList<int>{1, 2, -1};
    // A line break counts as one character, so the second b stands at 4.
    QTest::newRow("over lines") << "ab\ncbx" << "b" << true << QList<int>{1, 4, -1};
    QTest::newRow("case counts") << "aA" << "a" << false << QList<int>{0, -1};
    // nothing left after a match on the last character: the next search
    // starts from the top without the message
    QTest::newRow("match at the very end") << "xab" << "b" << false << QList<int>{2, 2, 2};
}

void TestNotepad::search()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, byEnter);
    QFETCH(QList<int>, starts);
    open();
    editor()->setPlainText(text);
    auto* field = part<QLineEdit>("Edit1");
    field->setText(needle);
    // The selection is as long as the trimmed text, since that is what the search looks for.
    const int length = int(needle.trimmed().length());
    int messages = 0;
    // All searches of a row run in one window because each depends on where the one before it
    // stopped.
    for (int start : starts) {
        if (byEnter) QTest::keyClick(field, Qt::Key_Return);
        else clickButton(part<PictureButton>("BtnFind"));
        if (start < 0) {
            ++messages;
            QCOMPARE(m_messages->shown().size(), messages);
            QCOMPARE(m_messages->last(), QStringLiteral("没有您要找的字符！"));
            QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示"));
            QCOMPARE(m_messages->shown().last().icon, lume::MsgIcon::Warning);
        } else {
            const QTextCursor c = editor()->textCursor();
            QCOMPARE(c.selectionStart(), start);
            QCOMPARE(c.selectionEnd(), start + length);
            // A hit must not add a message, so the count stays at the number of failed searches so
            // far.
            QCOMPARE(m_messages->shown().size(), messages);
        }
    }
}

void TestNotepad::searchStepsThroughTheFirstText()
{
    open();
    editor()->setPlainText(QStringLiteral("xaxa"));
    part<QLineEdit>("Edit1")->setText(QStringLiteral("a"));
    clickButton(part<PictureButton>("BtnFind"));
    QCOMPARE(editor()->textCursor().selectionStart(), 1);
    // later edits do not move the search: it goes on over the text as it stood
    editor()->setPlainText(QStringLiteral("aaaa"));
    clickButton(part<PictureButton>("BtnFind"));
    // The old text xaxa has its second a at 3. A search over the new text aaaa would have stopped
    // at 2.
    QCOMPARE(editor()->textCursor().selectionStart(), 3);
    // a new opening starts again from the top
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    part<QLineEdit>("Edit1")->setText(QStringLiteral("a"));
    clickButton(part<PictureButton>("BtnFind"));
    // The saved note is now aaaa, so the first hit is at 0. The old text would have given 1, and
    // going on from the old position would have given neither.
    QCOMPARE(editor()->textCursor().selectionStart(), 0);
}

void TestNotepad::closingSaves_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Esc") << true;
    QTest::newRow("close box") << false;
}

void TestNotepad::closingSaves()
{
    QFETCH(bool, byEscape);
    open();
    QTest::keyClicks(editor(), QStringLiteral("note"));
    // Typing alone already saves the note, before anything is closed.
    QVERIFY(QString::fromUtf8(readFile(note::memoPath())).contains(QStringLiteral("note")));
    // a change the editor does not report as a text change is saved at closing
    QFile::remove(note::memoPath());
    if (byEscape) QTest::keyClick(m_window, Qt::Key_Escape);
    else m_window->close();
    // The file was removed just before, so only the closing can have written it again, and it did
    // so before the window was deleted.
    QVERIFY(QString::fromUtf8(readFile(note::memoPath())).contains(QStringLiteral("note")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestNotepad::saveFailureReported()
{
    // a folder where the document should be: it can be neither read nor written
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("memo.html")));
    open();
    QVERIFY(editor()->toPlainText().isEmpty());
    QVERIFY(m_messages->shown().isEmpty());   // opening swallows the error
    // The insertion triggers a save at once, and that save fails because of the folder.
    editor()->insertPlainText(QStringLiteral("x"));
    QVERIFY(!m_messages->shown().isEmpty());
    QVERIFY(m_messages->last().startsWith(QStringLiteral("便签记录保存失败")));
    QCOMPARE(m_messages->shown().last().icon, lume::MsgIcon::Error);
    // A failed save leaves the text in the editor, so the user loses nothing on screen.
    QCOMPARE(editor()->toPlainText(), QStringLiteral("x"));
}

void TestNotepad::fullDiskKeepsTheNotes()
{
    lume::test::FullDisk disk;
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    // Moves the home folder to the small disk, so memoPath() points there until the variable is
    // set back at the end.
    qputenv("LUME_HOME", disk.path().toLocal8Bit());
    // This first write must succeed while there is room, because the test needs an existing
    // document that the failed write could damage.
    QVERIFY(note::writeMemo(QStringLiteral("<p>A101 叫醒</p>"), nullptr));
    const QByteArray before = readFile(note::memoPath());

    QVERIFY2(disk.fill(), qPrintable(disk.error()));
    QString error;
    QVERIFY(!note::writeMemo(QStringLiteral("<p>") + QString(4096, u'x') + QStringLiteral("</p>"), &error));
    QVERIFY(!error.isEmpty());
    disk.release();
    // The old document must be intact byte for byte. A write that emptied the file before finding
    // the disk full would fail here. The path is taken before LUME_HOME is set back.
    QCOMPARE(readFile(note::memoPath()), before);
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
}

void TestNotepad::olderDocument()
{
    QFile rtf(note::legacyMemoPath());
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    // The older document is written before the window opens, and no newer one exists, so the
    // window has to read this one.
    rtf.write("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
              "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3\\par\r\nA101\\par\r\n}\r\n");
    rtf.close();
    open();
    // The hex bytes are decoded with code page 936, and the last paragraph mark adds no empty line
    // at the end.
    QCOMPARE(editor()->toPlainText(), QStringLiteral("你好\nA101"));
    // After loading, the cursor stands at the start, so the mark goes before 你好. The typing also
    // creates the newer document.
    QTest::keyClicks(editor(), QStringLiteral("!"));
    QVERIFY(QFile::exists(note::memoPath()));
    QVERIFY(readFile(note::legacyMemoPath()).startsWith("{\\rtf1"));   // left as it was
    // from now on the newer document is the one read
    QTest::keyClick(m_window, Qt::Key_Escape);
    open();
    QCOMPARE(editor()->toPlainText(), QStringLiteral("!你好\nA101"));
}

void TestNotepad::rtfText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Font and colour tables add no text, and raw line breaks in the source are dropped; only \par
    // starts a new line. The blank after \cf1 ends the control word, so world follows 你好 directly.
    QTest::newRow("code page bytes and tables skipped")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n"
                      "{\\colortbl ;\\red255\\green0\\blue0;}\n\\pard\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3\\cf1 world\\par\nline2\\par\n}")
        << "你好world\nline2";
    QTest::newRow("unicode with its fallback skipped") << QByteArray("{\\rtf1\\uc1 A\\u25105?B}") << "A我B";
    // RTF writes these codes as signed 16-bit numbers: -3913 + 65536 = 61623, which is 0xF0B7.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1\\uc1 \\u-3913?}") << QString(QChar(0xF0B7));
    QTest::newRow("escaped braces and backslash") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
    // A group that opens with \* is dropped whole when its destination is not known, so the
    // generator name does not appear in the text.
    QTest::newRow("ignorable destination") << QByteArray("{\\rtf1{\\*\\generator Riched20 10.0;}text}") << "text";
    QTest::newRow("tab and line break") << QByteArray("{\\rtf1 a\\tab b\\line c}") << "a\tb\nc";
    // The same kind of hex byte depends on the code page the document names: under 1252, e9 is é.
    QTest::newRow("western code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}") << "café";
}

void TestNotepad::rtfText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(note::rtfToPlainText(rtf), text);
}

void TestNotepad::colourText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QColor>("colour");
    // What colorToText gives back for the colour that was read; it may be spelled differently from
    // the input.
    QTest::addColumn<QString>("written");
    QTest::newRow("black") << "clBlack" << true << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("any case") << "CLRED" << true << QColor(255, 0, 0) << "clRed";
    QTest::newRow("navy") << "clNavy" << true << QColor(0, 0, 128) << "clNavy";
    QTest::newRow("sky blue") << "clSkyBlue" << true << QColor(166, 202, 240) << "clSkyBlue";
    QTest::newRow("blue green red hexadecimal") << "$00804020" << true << QColor(0x20, 0x40, 0x80) << "$00804020";
    // The lowest byte is red, so FF gives pure red. Writing prefers a name where one exists, hence
    // clRed and not the number.
    QTest::newRow("hexadecimal of a named colour") << "$000000FF" << true << QColor(255, 0, 0) << "clRed";
    // 65280 is 0x00FF00, so only the green byte is set, and that colour is written as clLime.
    QTest::newRow("decimal") << "65280" << true << QColor(0, 255, 0) << "clLime";
    QTest::newRow("system text colour") << "clWindowText" << true << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("unknown name") << "clBright" << false << QColor() << "";
    // One more than the largest 24-bit value $00FFFFFF, so it is rejected rather than cut down to
    // black.
    QTest::newRow("out of range") << "$01000000" << false << QColor() << "";
}

void TestNotepad::colourText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QColor, colour);
    QFETCH(QString, written);
    QColor got;
    QCOMPARE(note::textToColor(text, &got), ok);
    // For a text that cannot be read only the return value counts, so the colour is not looked at.
    if (!ok) return;
    QCOMPARE(got, colour);
    QCOMPARE(note::colorToText(got), written);
}

void TestNotepad::opensModally()
{
    QString title;
    QSize size;
    bool modal = false;
    // showNotepad does not return until the window is closed, so the work is queued beforehand and
    // runs inside its event loop. The Escape at the end is what lets the call below return.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<NotepadWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        // The values are copied out while the window lives and compared after the call, when it
        // may no longer exist.
        title = w->windowTitle();
        size = w->size();
        modal = w->isModal();
        w->findChild<QTextEdit*>(QStringLiteral("RichEdit1"))->insertPlainText(QStringLiteral("交班提醒"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    NotepadWindow::showNotepad(m_state);
    QCOMPARE(title, QStringLiteral("便签记录"));
    QCOMPARE(size, QSize(918, 606));
    QVERIFY(modal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the deferred deletion is delivered, no notepad may be left among the top-level windows,
    // so a modal opening leaves no hidden window behind.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<NotepadWindow*>(w));
    QVERIFY(QString::fromUtf8(readFile(note::memoPath())).contains(QStringLiteral("交班提醒")));
}

LUME_TEST_MAIN(TestNotepad)
#include "test_notepad.moc"
