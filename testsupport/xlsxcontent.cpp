// Reading an .xlsx file's first sheet with unzip and the XML reader.
#include "testsupport/xlsxcontent.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace lume::test {

namespace {

// Unpacks one archive member to memory through the external `unzip -p`, which writes the member's
// bytes to standard output. A start failure, a run past 30 seconds or a nonzero exit code all give
// an empty array; the XML readers built on it then stop with an error at once, so callers see no
// elements.
QByteArray zipMember(const QString& path, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// The position in the returned list is the index by which cells refer to their text, so each `si`
// must add exactly one entry, even an empty one.
QStringList sharedStrings(const QString& path)
{
    QStringList strings;
    QXmlStreamReader r(zipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        // An `si` may split its text into several `t` runs, so they are joined here and stored
        // only at the closing tag.
        if (r.isStartElement() && r.name() == u"si") current.clear();
        else if (r.isStartElement() && r.name() == u"t") current += r.readElementText();
        else if (r.isEndElement() && r.name() == u"si") strings.append(current);
    }
    return strings;
}

// "E12" -> column 4 (from 0)
int columnOf(const QString& ref)
{
    // Letters count as base-26 digits from 1, not 0, which keeps "A" and "AA" apart: "AB3" gives
    // 1, then 1 * 26 + 2 = 28, so column 27. Without leading letters the result is -1.
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter()) break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

struct Cell {
    QString ref;
    QString type;
    int style = 0;
    QString value;
};

QList<Cell> sheetCells(const QString& path)
{
    QList<Cell> cells;
    QXmlStreamReader r(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            Cell cell;
            cell.ref = r.attributes().value(QLatin1String("r")).toString();
            cell.type = r.attributes().value(QLatin1String("t")).toString();
            cell.style = r.attributes().value(QLatin1String("s")).toInt();
            // Consumes the children up to the closing `c`, so the outer loop goes on with the next
            // cell.
            while (r.readNextStartElement()) {
                if (r.name() == u"v") cell.value = r.readElementText();
                else r.skipCurrentElement();
            }
            cells.append(cell);
        }
    }
    return cells;
}

} // namespace

QList<QVariantList> xlsxSheetCells(const QString& path)
{
    const QStringList strings = sharedStrings(path);
    QList<QVariantList> rows;
    static const QRegularExpression rowNumber(QStringLiteral("\\d+$"));
    for (const Cell& cell : sheetCells(path)) {
        // "E12" gives row 11; a reference without trailing digits gives -1 and is skipped below.
        const int row = rowNumber.match(cell.ref).captured().toInt() - 1;
        const int col = columnOf(cell.ref);
        if (row < 0 || col < 0) continue;
        while (rows.size() <= row) rows.append(QVariantList());
        // Taken only after `rows` has grown, since appending can move its elements and leave a
        // reference dangling.
        QVariantList& values = rows[row];
        while (values.size() <= col) values.append(QVariant());
        if (cell.type == u"s") values[col] = strings.value(cell.value.toInt());
        else if (cell.type == u"str" || cell.type == u"inlineStr") values[col] = cell.value;
        else values[col] = cell.value.toDouble();
    }
    return rows;
}

QString xlsxNumberFormat(const QString& path, const QString& cellRef)
{
    // Stays -1 when the cell isn't found; that and style 0 both end in an empty result.
    int style = -1;
    for (const Cell& cell : sheetCells(path))
        if (cell.ref == cellRef) style = cell.style;
    if (style <= 0) return {};
    // styles.xml: <numFmts> names the custom formats, <cellXfs> the cell styles in order
    QHash<int, QString> formats;
    QList<int> styleFormats;
    QXmlStreamReader r(zipMember(path, QStringLiteral("xl/styles.xml")));
    // `xf` elements also occur under `cellStyleXfs`; counting those would shift the indexes that
    // cells use.
    bool inCellStyles = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"numFmt")
            formats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                           r.attributes().value(QLatin1String("formatCode")).toString());
        else if (r.isStartElement() && r.name() == u"cellXfs") inCellStyles = true;
        else if (r.isEndElement() && r.name() == u"cellXfs") inCellStyles = false;
        else if (inCellStyles && r.isStartElement() && r.name() == u"xf")
            styleFormats.append(r.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    // Two steps: the cell's style is a position in `cellXfs`, and the entry there holds the format
    // id.
    const int id = styleFormats.value(style, 0);
    // the built-in formats that the exporter's patterns map to
    if (id == 1) return QStringLiteral("0");
    if (id == 2) return QStringLiteral("0.00");
    return formats.value(id);
}

} // namespace lume::test
