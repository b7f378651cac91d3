// Room states: stored codes and shown texts, both ways.
#include "hotel/rooms/roomstates.h"
#include "testsupport/testmain.h"

using namespace lume;

// Checks the four conversions between a room state, its stored code and its shown text. Each state
// goes out to its code and text and must come back from both. The two readers treat unknown input
// differently: a code that no state has falls back to available, while an unknown text gives no
// state at all. The metatype declaration lets the state travel through the data tables.
Q_DECLARE_METATYPE(lume::RoomState)

class TestRoomState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codesAndTexts_data()
    {
        QTest::addColumn<RoomState>("state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("occupied") << RoomState::Occupied << "0" << "占用";
        QTest::newRow("available") << RoomState::Available << "1" << "可供";
        QTest::newRow("to clean") << RoomState::ToClean << "2" << "清理";
        QTest::newRow("reserved") << RoomState::Reserved << "3" << "预订";
        QTest::newRow("out of service") << RoomState::OutOfService << "4" << "停用";
        QTest::newRow("pre-settled") << RoomState::PreSettled << "5" << "预结";
        QTest::newRow("own use") << RoomState::OwnUse << "6" << "自用";
    }
    void codesAndTexts()
    {
        QFETCH(RoomState, state);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(roomStateCode(state), code);
        QCOMPARE(roomStateFromCode(code), state);
        QCOMPARE(roomStateText(state), text);
        // The reader returns an optional, so the expected state is wrapped to give both sides the
        // same type.
        QCOMPARE(roomStateFromText(text), std::optional<RoomState>(state));
    }

    void codesNoStateHasReadAsAvailable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<RoomState>("state");
        QTest::newRow("null") << QString() << RoomState::Available;
        QTest::newRow("empty") << "" << RoomState::Available;
        QTest::newRow("a blank") << " " << RoomState::Available;
        QTest::newRow("a letter") << "x" << RoomState::Available;
        // The codes run from 0 to 6, which makes 7 the first one without a state.
        QTest::newRow("past the last") << "7" << RoomState::Available;
        QTest::newRow("negative") << "-1" << RoomState::Available;
        // The one row here that is no fallback: blanks are trimmed before the code is read, so " 5
        // " is still 5.
        QTest::newRow("blanks around a code") << " 5 " << RoomState::PreSettled;
    }
    void codesNoStateHasReadAsAvailable()
    {
        QFETCH(QString, code);
        QFETCH(RoomState, state);
        QCOMPARE(roomStateFromCode(code), state);
    }

    void textsNoStateShows()
    {
        // The last text is a valid one with a blank in front: unlike codes, texts are not trimmed.
        for (const QString& text : {QString(), QStringLiteral("维修"), QStringLiteral(" 占用")})
            QVERIFY2(!roomStateFromText(text).has_value(), qPrintable(text));
    }
};

LUME_TEST_MAIN(TestRoomState)
#include "test_roomstate.moc"
