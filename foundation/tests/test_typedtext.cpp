// The one check of typed texts: one GBK line unless the field says it may
// hold more, a person's name with the rarer letters names use; and the one
// amount parser held to a column's places and digits.
#include "foundation/base/typedtext.h"
#include "testsupport/testmain.h"

using namespace lume;

Q_DECLARE_METATYPE(lume::TypedCharset)

class TestTypedText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void charsets_data()
    {
        QTest::addColumn<TypedCharset>("charset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const auto line = TypedCharset::GbkLine, lines = TypedCharset::GbkLines, name = TypedCharset::PersonName;
        const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        const QString rare = QString::fromUcs4(U"张\U00020000");   // a letter beyond GBK, as names hold
        const QString emoji = QStringLiteral("a\U0001F600");
        const QString broken = QString(QChar(0xD800)) + QStringLiteral("a");
        struct Row {
            const char* name;
            TypedCharset charset;
            QString text;
            bool kept;
        } rows[] = {
            {"a code", line, QStringLiteral("A-101 厨房"), true},
            {"a tab in a line", line, QStringLiteral("A\tB"), false},
            {"a line break in a line", line, QStringLiteral("名\n字"), false},
            {"a return in a line", line, QStringLiteral("名\r字"), false},
            {"an emoji in a line", line, emoji, false},
            {"a rare letter in a line", line, rare, false},
            {"a control in a line", line, QStringLiteral("a\x01"), false},
            {"a NUL in a line", line, nul, false},
            {"a C1 control in a line", line, QStringLiteral("a\u0085"), false},
            {"a line separator in a line", line, QStringLiteral("a\u2028b"), false},
            {"half a character", line, broken, false},
            {"a note of lines", lines, QStringLiteral("一\n二\t三\r\n"), true},
            {"an emoji in a note", lines, emoji, false},
            {"a control in a note", lines, QStringLiteral("a\x07"), false},
            {"a NUL in a note", lines, nul, false},
            {"a name", name, QStringLiteral("王小明"), true},
            {"a rare letter in a name", name, rare, true},
            {"a foreign name", name, QStringLiteral("Zoë O'Neil-Ångström"), true},
            {"an emoji in a name", name, emoji, false},
            {"a tab in a name", name, QStringLiteral("王\t明"), false},
            {"a line break in a name", name, QStringLiteral("王\n明"), false},
            {"a NUL in a name", name, nul, false},
            {"half a character in a name", name, broken, false},
        };
        for (const Row& r : rows) QTest::newRow(r.name) << r.charset << r.text << r.kept;
    }
    void charsets()
    {
        QFETCH(TypedCharset, charset);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        const TypedTextProblem p = checkTypedTexts({{QStringLiteral("名称"), text, 50, QStringLiteral("emc"), charset}});
        QCOMPARE(p.ok(), kept);
        if (!kept) {
            QCOMPARE(p.message, QStringLiteral("名称含有不能保存的字符！"));
            QCOMPARE(p.field, QStringLiteral("emc"));
        }
    }

    // Unless a field says otherwise it is one GBK line: the strict check is
    // what a field gets by saying nothing.
    void oneLineByDefault()
    {
        const TypedText t{QStringLiteral("编号"), QStringLiteral("A\tB"), 20, QStringLiteral("ebh")};
        QCOMPARE(t.charset, TypedCharset::GbkLine);
        QCOMPARE(checkTypedTexts({t}).message, QStringLiteral("编号含有不能保存的字符！"));
    }

    // A column's length counts characters, a character beyond the BMP as one.
    void lengths()
    {
        const QString rare = QString::fromUcs4(U"\U00020000");
        const TypedText fits{QStringLiteral("姓名"), rare.repeated(4), 4, QString(), TypedCharset::PersonName};
        QVERIFY(checkTypedTexts({fits}).ok());
        TypedText over = fits;
        over.text += rare;
        QCOMPARE(checkTypedTexts({over}).message, QStringLiteral("姓名不能超过4个字符！"));
    }

    // A number is held to its column: more places than it keeps, or more
    // digits before the point, are refused, never rounded or cut.
    void amountsKeepTheirColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("integerDigits");
        QTest::addColumn<QString>("message");   // empty: taken
        QTest::addColumn<qlonglong>("scaled");
        QTest::newRow("a rate at four places") << "0.1234" << 4 << 10 << "" << 1234LL;
        QTest::newRow("a rate at five places") << "0.12345" << 4 << 10 << "比例有误！" << 0LL;
        QTest::newRow("a quantity at three") << "0.123" << 3 << 10 << "" << 123LL;
        QTest::newRow("a quantity at four") << "0.1234" << 3 << 10 << "比例有误！" << 0LL;
        QTest::newRow("a money amount at three") << "500.555" << 2 << 10 << "比例有误！" << 0LL;
        QTest::newRow("a whole count with a point") << "5.5" << 0 << 6 << "比例有误！" << 0LL;
        QTest::newRow("six digits where six are kept") << "999999" << 0 << 6 << "" << 999999LL;
        QTest::newRow("seven digits where six are kept") << "1000000" << 0 << 6 << "比例不能大于999999！" << 0LL;
        QTest::newRow("eleven digits") << "10000000000" << 2 << 10 << "比例不能大于9999999999.99！" << 0LL;
        QTest::newRow("more digits than the parser ever takes") << "1" << 2 << 30 << "" << 100LL;
        QTest::newRow("negative") << "-1" << 2 << 10 << "比例不能小于0！" << 0LL;
        QTest::newRow("an exponent") << "1e5" << 2 << 10 << "比例有误！" << 0LL;
        QTest::newRow("full-width digits") << "\uFF11\uFF12" << 2 << 10 << "比例有误！" << 0LL;
    }
    void amountsKeepTheirColumn()
    {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(int, integerDigits);
        QFETCH(qlonglong, scaled);
        TypedAmount a{QStringLiteral("比例"), typed, QStringLiteral("ebl"), true, false, decimals};
        a.integerDigits = integerDigits;
        int64_t out = -1;
        const TypedTextProblem p = checkTypedAmount(a, &out);
        QTEST(p.message, "message");
        if (p.ok()) QCOMPARE(qlonglong(out), scaled);
        else QCOMPARE(p.field, QStringLiteral("ebl"));
    }

    // A search for a text no column keeps finds nothing; a tab or a line
    // break is still looked for.
    void searchable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searchable");
        QTest::newRow("plain") << "王" << true;
        QTest::newRow("emoji") << "\U0001F600" << true;
        QTest::newRow("tab") << "a\tb" << true;
        QTest::newRow("NUL") << QString(QChar(0)) << false;
        QTest::newRow("control") << "\x01" << false;
    }
    void searchable()
    {
        QFETCH(QString, text);
        QTEST(searchableText(text), "searchable");
    }
};

LUME_TEST_MAIN(TestTypedText)
#include "test_typedtext.moc"
