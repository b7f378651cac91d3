// The report designer driven through its controls: objects placed with the
// mouse and the keys, set in the property panel, bands added and removed,
// steps undone, and the file saved whole and read back.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QFileDialog>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

#include "foundation/report/ui/designcanvas.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/report/ui/reportdesigner.h"
#include "testsupport/controls.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fulldisk.h"
#include "testsupport/pdftext.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::report;
using lume::test::clickButton;
using lume::test::control;
using lume::test::FakeMessages;

namespace {

// Drives the designer through its real widgets and checks the template in memory, the file on disk
// and what the engine prints. A test usually writes this small template into a folder of its own,
// opens the designer on it, acts by mouse, keys or named controls, and then reads the file back.
// FakeMessages stands in for the message boxes: it holds the shown texts and gives queued answers.
// Band 0 is the title with one text and band 1 the data band with one field; many expected indexes
// and counts rest on that.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="样本">
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <band type="title" height="20">
    <text x="10" y="2" width="40" height="6">标题</text>
  </band>
  <band type="data" height="6">
    <text x="0" y="0" width="30" height="6">[a]</text>
  </band>
</report>
)";

// The captions differ from the names, so the list test can tell which part of a row comes from
// where.
const QList<DesignerField> kFields = {{"a", "甲"}, {"b", "乙"}};

// The numbers are given as strings, one with a decimal and one without, so a number format visibly
// changes both of them.
ReportData sampleData()
{
    ReportData data;
    data.setDataSet({"a", "b"}, {{"一行", "12.5"}, {"二行", "3"}});
    return data;
}


// The template as the file holds it now.
ReportTemplate readBack(const QString& path)
{
    bool ok = false;
    QString error;
    ReportTemplate t = ReportTemplate::fromFile(path, &ok, &error);
    if (!ok) qWarning("%s", qPrintable(error));
    return t;
}

// Gives the raw text, for checks that a file was not rewritten. A file that cannot be opened gives
// an empty string.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A temporary directory for one test, removed with the object. The subfolder is made by
// writeTemplate and not by the constructor, so a test that skips that call has neither the file
// nor its folder.
class Folder {
public:
    Folder() { QFile::remove(path()); }
    QString path() const { return m_dir.filePath(QStringLiteral("ReportFile/test.rmf")); }
    QString writeTemplate() const
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("ReportFile")));
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        f.write(kTemplate);
        return path();
    }
private:
    QTemporaryDir m_dir;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one of the same name.
class DesignerTest : public QObject {
    Q_OBJECT
private slots:
    // The title's text moved by dragging it or with the keys, or resized by
    // its corner or with Shift; the saved file holds it where it was put.
    void textMovedAndResized_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QRectF>("expected");
        // The text starts at 10, 2 with size 40 x 6. Dragging by 10 and 5 mm gives 20, 7.
        QTest::newRow("dragged") << "drag" << QRectF(20, 7, 40, 6);
        // A plain arrow key moves by 1 mm: twice right and once up gives 12, 1.
        QTest::newRow("arrow keys") << "keys" << QRectF(12, 1, 40, 6);
        // With Ctrl the step is 0.1 mm, finer than the drag grid of 0.5 mm.
        QTest::newRow("arrow keys with Ctrl") << "fine keys" << QRectF(10.1, 2, 40, 6);
        QTest::newRow("corner dragged") << "resize" << QRectF(10, 2, 50, 8);
        // Shift turns the same keys to the size: right widens 40 to 41, up lowers 6 to 5.
        QTest::newRow("Shift and arrows") << "resize keys" << QRectF(10, 2, 41, 5);
    }
    void textMovedAndResized()
    {
        QFETCH(QString, how);
        QFETCH(QRectF, expected);
        FakeMessages messages;
        Folder folder;
        // The default may be empty here because the file exists and can be read.
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, sampleData());
        designer.show();
        DesignCanvas* canvas = designer.canvas();
        const QRect at = canvas->itemRect(0, 0);
        // A plain click must select without moving; the cases below start from the unchanged
        // position.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at.center());
        QCOMPARE(canvas->selectedBand(), 0);
        QCOMPARE(canvas->selectedItem(), 0);
        // At 4 pixels per millimetre, the drag of 10 and 5 mm is 40 and 20 pixels.
        const int mm = int(DesignCanvas::kPixelsPerMm);
        if (how == u"drag") {
            // Two moves are sent on purpose. The distance has to count from the press, giving 10
            // and 5 mm; adding up the distance of both moves would give 15 and 7.
            QTest::mousePress(canvas, Qt::LeftButton, {}, at.center());
            QTest::mouseMove(canvas, at.center() + QPoint(5 * mm, 2 * mm));
            QTest::mouseMove(canvas, at.center() + QPoint(10 * mm, 5 * mm));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, at.center() + QPoint(10 * mm, 5 * mm));
        } else if (how == u"keys") {
            QTest::keyClick(canvas, Qt::Key_Right);
            QTest::keyClick(canvas, Qt::Key_Right);
            QTest::keyClick(canvas, Qt::Key_Up);
        } else if (how == u"fine keys") {
            QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);
        } else if (how == u"resize") {
            // The drag begins in the lower right corner, where the press has to start a resize and
            // not a move.
            const QPoint corner = at.bottomRight();
            QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
            QTest::mouseMove(canvas, corner + QPoint(10 * mm, 2 * mm));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(10 * mm, 2 * mm));
        } else {
            QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
        }
        const ReportItem& moved = designer.report().bands.at(0).items.at(0);
        // Compared with a small tolerance, since steps of 0.1 mm have no exact binary value. The
        // message prints the actual rectangle.
        QVERIFY2(qAbs(moved.rect.x() - expected.x()) < 1e-6 && qAbs(moved.rect.y() - expected.y()) < 1e-6
                     && qAbs(moved.rect.width() - expected.width()) < 1e-6
                     && qAbs(moved.rect.height() - expected.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(moved.rect.x()).arg(moved.rect.y())
                                .arg(moved.rect.width()).arg(moved.rect.height())));
        // the panel follows the object
        QCOMPARE(control<QDoubleSpinBox>(designer, "SpX")->value(), std::round(expected.x() * 10) / 10);
        QVERIFY(designer.isModified());

        clickButton(designer, "BtnSave");
        // The whole list is compared, so an unexpected message during the move would fail here
        // too.
        QCOMPARE(messages.texts(), QStringList{"保存成功！"});
        QVERIFY(!designer.isModified());
        // Read from the disk again, so the check covers writing and parsing and not just the
        // object in memory.
        const ReportTemplate saved = readBack(folder.path());
        QCOMPARE(saved.bands.at(0).items.at(0).rect, designer.report().bands.at(0).items.at(0).rect);
        QCOMPARE(saved.bands.at(0).items.at(0).text, QStringLiteral("标题"));
    }

    // A field chosen from the list goes into the selected band; the panel
    // sets its font, alignment, number format and frame; the saved file
    // holds all of it and the engine prints the field's value in that form.
    void fieldAddedAndSetInThePanel()
    {
        FakeMessages messages;
        Folder folder;
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, sampleData());
        designer.show();
        DesignCanvas* canvas = designer.canvas();
        // the data band, by its caption strip
        const QRect band = canvas->bandRect(1);
        // Four pixels above the band's area lies inside its 16-pixel caption strip, where no
        // object can be hit. The band itself is selected, hence item -1.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(band.right() - 5, band.top() - 4));
        QCOMPARE(canvas->selectedBand(), 1);
        QCOMPARE(canvas->selectedItem(), -1);

        auto* fields = control<QListWidget>(designer, "LstFields");
        QCOMPARE(fields->item(0)->text(), QStringLiteral("甲 [a]"));
        QCOMPARE(fields->item(1)->text(), QStringLiteral("乙 [b]"));
        QVERIFY(!fields->findItems(QStringLiteral("页码 [#page]"), Qt::MatchExactly).isEmpty());
        // Row 1 is the field b. The engine's own names come after the two given ones.
        fields->setCurrentRow(1);
        clickButton(designer, "BtnAddField");
        QCOMPARE(canvas->selectedBand(), 1);
        // The band already held [a] at index 0, so the new field is at index 1 and is selected for
        // the panel edits that follow.
        QCOMPARE(canvas->selectedItem(), 1);

        // Setting a spin box from code sends valueChanged just as a user's entry does, so the
        // change goes through applyProperties.
        control<QDoubleSpinBox>(designer, "SpX")->setValue(40);
        control<QDoubleSpinBox>(designer, "SpWidth")->setValue(25);
        // Index 2 is the right-aligned entry.
        control<QComboBox>(designer, "CbAlign")->setCurrentIndex(2);
        QCheckBox* bold = control<QCheckBox>(designer, "CkBold");
        // Clicked near the left edge, on the box itself, since the widget may be wider than the
        // part that reacts to a click.
        QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(2, bold->height() / 2));
        control<QDoubleSpinBox>(designer, "SpBorder")->setValue(0.3);
        QLineEdit* format = control<QComboBox>(designer, "CbFormat")->lineEdit();
        format->selectAll();
        QTest::keyClicks(format, "0.00");
        // Return ends the edit and applies the format. It must not press a button of the dialog on
        // the way.
        QTest::keyClick(format, Qt::Key_Return);
        QLineEdit* text = control<QLineEdit>(designer, "EdText");
        text->selectAll();
        QTest::keyClicks(text, "[b] RMB");
        QTest::keyClick(text, Qt::Key_Return);

        clickButton(designer, "BtnSave");
        const ReportTemplate saved = readBack(folder.path());
        QCOMPARE(saved.bands.size(), 2);
        QCOMPARE(saved.bands.at(1).items.size(), 2);
        const ReportItem& field = saved.bands.at(1).items.at(1);
        QCOMPARE(field.text, QStringLiteral("[b] RMB"));
        // The field was created at 0, 0 with 30 x 6; left was set to 40 and width to 25, and the
        // rest is unchanged.
        QCOMPARE(field.rect, QRectF(40, 0, 25, 6));
        // Bold differs from the template's default font, and that gave the text a font of its own.
        QVERIFY(field.fontSet && field.font.bold);
        QVERIFY(field.align & Qt::AlignRight);
        QCOMPARE(field.format, QStringLiteral("0.00"));
        QCOMPARE(field.lineWidth, 0.3);
        // the title's text is untouched
        QCOMPARE(saved.bands.at(0).items.at(0).rect, QRectF(10, 2, 40, 6));

        // The number format works on the field's value and leaves the words around it: 12.5 prints
        // as "12.50 RMB" and 3 as "3.00 RMB".
        const QString page = lume::test::renderedReportPages(saved, sampleData()).join(u'\f');
        QVERIFY2(page.contains(QStringLiteral("12.50 RMB")) && page.contains(QStringLiteral("3.00 RMB")), qPrintable(page));
    }

    // Lines, frames and texts added and deleted, bands added in their place
    // and removed; each step undone in turn gives back the file's template.
    void objectsAndBandsUndoneStepByStep()
    {
        FakeMessages messages;
        Folder folder;
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, sampleData());
        // The XML text is the yardstick for the undo at the end, because it covers the whole
        // template in one comparison.
        const QString original = designer.report().toXml();
        QVERIFY(!control<QPushButton>(designer, "BtnUndo")->isEnabled());
        auto* bandType = control<QComboBox>(designer, "CbBandType");

        // Looked up by caption, so the test does not depend on the order of the combo box.
        bandType->setCurrentIndex(bandType->findText(QStringLiteral("报表合计")));
        clickButton(designer, "BtnAddBand");
        bandType->setCurrentIndex(bandType->findText(QStringLiteral("列标题")));
        clickButton(designer, "BtnAddBand");
        QList<BandType> order;
        for (const ReportBand& b : designer.report().bands) order << b.type;
        // The summary was added first and the column header second, yet both stand in printing
        // order: the place comes from the type and not from the order of adding.
        QCOMPARE(order, (QList<BandType>{BandType::Title, BandType::ColumnHeader, BandType::Data, BandType::Summary}));
        // one band of a type
        clickButton(designer, "BtnAddBand");
        QCOMPARE(messages.last(), QStringLiteral("报表中已有【列标题】栏！"));
        QCOMPARE(designer.report().bands.size(), 4);

        clickButton(designer, "BtnAddLine");    // into the new column header, which is selected
        clickButton(designer, "BtnAddFrame");
        QCOMPARE(designer.report().bands.at(1).items.size(), 2);
        QCOMPARE(designer.report().bands.at(1).items.at(0).kind, ReportItem::Kind::Line);
        QCOMPARE(designer.report().bands.at(1).items.at(1).kind, ReportItem::Kind::Frame);
        // The frame was added last and is selected, so the key removes it and the line remains.
        QTest::keyClick(designer.canvas(), Qt::Key_Delete);
        QCOMPARE(designer.report().bands.at(1).items.size(), 1);
        // Item -1 selects the title band itself, so that the band is what gets deleted.
        designer.canvas()->select(0, -1);
        clickButton(designer, "BtnDeleteBand");
        QCOMPARE(designer.report().bands.size(), 3);
        QCOMPARE(designer.report().bands.at(0).type, BandType::ColumnHeader);

        // Six steps: two bands added, a line, a frame, the deleted frame and the deleted band. The
        // refused second column header must not count, or the button would still be enabled below.
        for (int step = 0; step < 6; ++step) clickButton(designer, "BtnUndo");
        QCOMPARE(designer.report().toXml(), original);
        QVERIFY(!control<QPushButton>(designer, "BtnUndo")->isEnabled());
    }

    // A missing file is written from the default at once; a damaged one is
    // shown as the default but stays until the operator saves.
    void missingOrDamagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // null: no file
        QTest::addColumn<int>("messages");
        // Here the folder is missing as well, so the designer has to create it. This is done
        // without a message.
        QTest::newRow("missing") << QByteArray() << 0;
        // Well-formed XML with a band type that does not exist, so the reading has to reject the
        // content and not merely the syntax. One warning is expected.
        QTest::newRow("damaged") << QByteArray("<report><band type=\"nonsense\"/></report>") << 1;
    }
    void missingOrDamagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, messages);
        FakeMessages shown;
        Folder folder;
        if (!content.isNull()) {
            // Called for the folder it creates; the file's content is replaced right after.
            folder.writeTemplate();
            QFile f(folder.path());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        ReportDesigner designer(folder.path(), QString::fromUtf8(kTemplate), kFields, sampleData());
        QCOMPARE(shown.texts().size(), messages);
        // In both cases the designer shows the default, which has two bands.
        QCOMPARE(designer.report().bands.size(), 2);
        QCOMPARE(designer.report().bands.at(0).items.at(0).text, QStringLiteral("标题"));
        // A created file must hold what the designer shows, while a damaged one must still have
        // its old bytes.
        if (content.isNull()) QCOMPARE(readBack(folder.path()).toXml(), designer.report().toXml());
        else QCOMPARE(fileText(folder.path()).toUtf8(), content);
    }

    // On a full disk the save says it failed and the file keeps its old
    // template whole; once there is room again it saves.
    void failedSaveKeepsTheOldFile()
    {
        FakeMessages messages;
        lume::test::FullDisk disk;
        QVERIFY2(disk.isValid(), qPrintable(disk.error()));
        // The file lies on the disk that will be filled, so the save meets a real write error.
        const QString path = disk.filePath(QStringLiteral("kfSyzd.rmf"));
        {
            // The inner block closes the file, so the template is fully written before the
            // designer reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kTemplate);
        }
        ReportDesigner designer(path, QString(), kFields, sampleData());
        // With nothing selected the first text goes into the data band, which then stays selected
        // for the others. The template also grows well beyond the old file.
        for (int i = 0; i < 20; ++i) clickButton(designer, "BtnAddText");
        QVERIFY(disk.fill());
        QVERIFY(!designer.save());
        // Room is made again before the checks, and the second save below needs it.
        disk.release();
        QVERIFY2(messages.last().startsWith(QStringLiteral("保存失败！")), qPrintable(messages.last()));
        // Byte for byte the old template: a failed save may not leave a shortened file.
        QCOMPARE(fileText(path).toUtf8(), QByteArray(kTemplate));
        // The changes still count as unsaved, so closing would ask about them.
        QVERIFY(designer.isModified());
        QVERIFY(designer.save());
        // The field from the template and the 20 added texts make 21.
        QCOMPARE(readBack(path).bands.at(1).items.size(), 21);
    }

    // The preview shows the design as it stands, saved or not, over the sample.
    void previewShowsTheCurrentDesign()
    {
        FakeMessages messages;
        Folder folder;
        ReportData many;
        QList<QVariantList> rows;
        // Forty rows of 6 mm take 240 mm, more than an A5 page is high, so the report starts with
        // several pages.
        for (int i = 0; i < 40; ++i) rows << QVariantList{QString::number(i), "1"};
        many.setDataSet({"a", "b"}, rows);
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, many);
        // The preview blocks in its own event loop, so the timer is set before the click and fires
        // inside that loop. It reads the page count and closes the dialog, which lets the click
        // return. If no preview appears the result is -1.
        const auto shownPages = [&designer] {
            int pages = -1;
            QTimer::singleShot(0, [&pages] {
                auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) pages = view->pageCount();
                dialog->reject();
            });
            clickButton(designer, "BtnPreview");
            return pages;
        };
        const int before = shownPages();
        // The preview must agree with the engine's own layout of the same template and data.
        QCOMPARE(before, int(layOutPages(designer.report(), many).size()));
        designer.canvas()->select(1, -1);
        // Doubling the row height takes the 40 rows from 240 to 480 mm. Nothing is saved, so a
        // preview made from the file would still show the old number of pages.
        control<QDoubleSpinBox>(designer, "SpBandHeight")->setValue(12);
        const int after = shownPages();
        QCOMPARE(after, int(layOutPages(designer.report(), many).size()));
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(messages.texts().isEmpty());
    }

    // A picture chosen in the file dialog is kept inside the template, so
    // the saved file prints it wherever it is copied.
    void pictureIsEmbedded()
    {
        FakeMessages messages;
        Folder folder;
        QTemporaryDir pictures;
        // The unusual size of 40 x 20 is what identifies the picture after reading it back.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        const QString file = pictures.filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(file));
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, sampleData());
        // Selecting the title sends the picture there instead of to the data band, the choice when
        // nothing is selected.
        designer.canvas()->select(0, -1);
        // Set before the click for the same reason as in the preview test: the file dialog blocks
        // until it is answered.
        QTimer::singleShot(0, [&file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->selectFile(file);
            // accept is protected in QFileDialog, so it is invoked by name.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        clickButton(designer, "BtnAddPicture");
        QCOMPARE(designer.report().bands.at(0).items.size(), 2);
        QVERIFY(designer.save());
        // The source is removed before the template is read back, so the picture can come from
        // nowhere but the saved file.
        QVERIFY(QFile::remove(file));
        const ReportItem picture = readBack(folder.path()).bands.at(0).items.at(1);
        QCOMPARE(picture.kind, ReportItem::Kind::Picture);
        // An empty file name shows that the template holds no path to the picture on top of its
        // data.
        QVERIFY(picture.file.isEmpty());
        QCOMPARE(QImage::fromData(picture.imageData).size(), QSize(40, 20));
    }

    // Closing with changes asks: Yes saves, No leaves the file, Cancel stays open.
    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        // Yes must do both: write the file and then close.
        QTest::newRow("yes") << int(MsgYes) << true << true;
        QTest::newRow("no") << int(MsgNo) << false << true;
        // Cancel neither writes nor closes.
        QTest::newRow("cancel") << int(MsgCancel) << false << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        FakeMessages messages;
        // The answer is queued beforehand, because the question is asked while the click on the
        // close button is still running.
        messages.queueAnswers({answer});
        Folder folder;
        ReportDesigner designer(folder.writeTemplate(), QString(), kFields, sampleData());
        // The dialog has to be visible, since closing a hidden one does not go through reject and
        // would not ask.
        designer.show();
        clickButton(designer, "BtnAddText");
        clickButton(designer, "BtnClose");
        // The first text is compared because Yes adds the message about the successful save after
        // it.
        QCOMPARE(messages.texts().first(), QStringLiteral("报表已修改，是否保存？"));
        QCOMPARE(designer.isVisible(), !closed);
        // The data band holds one field in the file and a second object if the added text was
        // saved.
        QCOMPARE(readBack(folder.path()).bands.at(1).items.size(), saved ? 2 : 1);
    }
};

LUME_TEST_MAIN(DesignerTest)
#include "test_designer.moc"
