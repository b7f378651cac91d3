// Golden files: bytes a test produced (a printer job, a receipt) compared
// with a file committed next to the test.
#pragma once

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QString>
#include <QTest>

#include "foundation/base/gbk.h"
#include "testsupport/testdatabase.h"

namespace lume::test {

// The committed file `name` in `folder` (from the top of the source tree).
inline QString goldenPath(const QString& folder, const QString& name)
{
    return sourceTree() + u'/' + folder + u'/' + name;
}

// Compares `bytes` with the committed file; LUME_WRITE_GOLDEN=1 writes the
// file first. A difference shows what was printed, as text.
inline void compareGolden(const QByteArray& bytes, const QString& folder, const QString& name)
{
    const QString path = goldenPath(folder, name);
    if (qEnvironmentVariableIntValue("LUME_WRITE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        out.write(bytes);
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = in.readAll();
    if (bytes != expected) qWarning().noquote() << "printed:\n" << gbk::decode(bytes);
    QCOMPARE(bytes, expected);
}

} // namespace lume::test
