// Qt's own buttons speak the programs' language once its translations load.
#include <QDialogButtonBox>
#include <QPushButton>

#include "foundation/ui/qttranslations.h"
#include "testsupport/testmain.h"

// Checks that a button box built after installQtTranslations shows Chinese captions, one standard
// button a row.
class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsSpeakChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("否");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    }
    void standardButtonsSpeakChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        // This must come before the box is built, as the buttons get their captions on creation.
        // It runs for every row, so repeated calls must return true too.
        QVERIFY(lume::installQtTranslations());
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box(standard);
        const QString text = box.button(standard)->text();
        // Only the start is compared, because a shortcut mark such as (&Y) may follow the caption.
        QVERIFY2(text.startsWith(caption), qPrintable(text));
    }
};

LUME_TEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
