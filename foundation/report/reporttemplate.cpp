// Reading and writing report templates in the suite's XML format.
#include "foundation/report/reporttemplate.h"

#include "foundation/base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace lume::report {

namespace {

// Converts report templates between their XML text and ReportTemplate objects. Reading goes from
// fromFileOrDefault through fromFile to fromXml, which walks the elements under the root and
// passes page settings to readPage and band contents to readBand. Writing goes from save through
// toXml to writeItem, which leaves out optional attributes whose absence reads back as the same
// value. Both directions share the two name tables. The reader also carries the error state: an
// error raised in a nested helper ends the outer loops too, and fromXml then returns an empty
// template instead of a half-read one.
struct BandName {
    BandType type;
    const char* name;
};
// A new BandType needs a row here. Without one, bandTypeName gives an empty string, toXml writes
// that as the type, and fromXml refuses the file.
constexpr BandName kBandNames[] = {
    {BandType::Title, "title"},         {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"}, {BandType::Data, "data"},
    {BandType::Summary, "summary"},     {BandType::PageFooter, "pageFooter"},
};

struct PaperName {
    QPageSize::PageSizeId id;
    const char* name;
};
// Sizes with a row here are written by name; toXml writes the others as custom with their
// measures.
constexpr PaperName kPaperNames[] = {
    {QPageSize::A4, "A4"}, {QPageSize::A5, "A5"}, {QPageSize::B5, "B5"}, {QPageSize::Letter, "Letter"},
};

// Leaves *type untouched when it returns false, so the caller has to check the result before using
// it.
bool parseBandType(QStringView name, BandType* type)
{
    for (const auto& b : kBandNames) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            *type = b.type;
            return true;
        }
    }
    return false;
}

QString number(double v) { return QString::number(v, 'g', 10); }

// The fallback stands in for a missing attribute and also for one that does not parse as a whole,
// such as "10mm". A written "0" is a real value and is returned as 0.
double attrNumber(const QXmlStreamAttributes& a, QLatin1String name, double fallback)
{
    if (!a.hasAttribute(name)) return fallback;
    bool ok = false;
    const double v = a.value(name).toDouble(&ok);
    return ok ? v : fallback;
}

// The fallback counts only when the attribute is missing. A present attribute with other text,
// "TRUE" included, is false, because the comparison is case-sensitive.
bool attrBool(const QXmlStreamAttributes& a, QLatin1String name, bool fallback)
{
    if (!a.hasAttribute(name)) return fallback;
    const QStringView v = a.value(name);
    return v == u"true" || v == u"1" || v == u"yes";
}

// Changes only the fields whose attributes are present, so the values already in *font act as the
// defaults.
void readFont(const QXmlStreamAttributes& a, FontSpec* font)
{
    if (a.hasAttribute(QLatin1String("family"))) font->family = a.value(QLatin1String("family")).toString();
    font->pointSize = attrNumber(a, QLatin1String("size"), font->pointSize);
    font->bold = attrBool(a, QLatin1String("bold"), font->bold);
    font->italic = attrBool(a, QLatin1String("italic"), font->italic);
}

// Tells a text with a font of its own from one that uses the template's default font; readBand
// keeps the answer in fontSet.
bool hasFontAttribute(const QXmlStreamAttributes& a)
{
    return a.hasAttribute(QLatin1String("family")) || a.hasAttribute(QLatin1String("size")) || a.hasAttribute(QLatin1String("bold"))
        || a.hasAttribute(QLatin1String("italic"));
}

Qt::Alignment readAlignment(const QXmlStreamAttributes& a)
{
    // These defaults match what writeItem leaves out, so a text without align or valign survives a
    // round trip. Unknown words keep the defaults too.
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    const QStringView align = a.value(QLatin1String("align")), valign = a.value(QLatin1String("valign"));
    if (align == u"center") h = Qt::AlignHCenter;
    else if (align == u"right") h = Qt::AlignRight;
    if (valign == u"top") v = Qt::AlignTop;
    else if (valign == u"bottom") v = Qt::AlignBottom;
    return h | v;
}

QRectF readRect(const QXmlStreamAttributes& a)
{
    return QRectF(attrNumber(a, QLatin1String("x"), 0), attrNumber(a, QLatin1String("y"), 0), attrNumber(a, QLatin1String("width"), 0),
                  attrNumber(a, QLatin1String("height"), 0));
}

void writeRect(QXmlStreamWriter& w, const QRectF& r)
{
    w.writeAttribute("x", number(r.x()));
    w.writeAttribute("y", number(r.y()));
    w.writeAttribute("width", number(r.width()));
    w.writeAttribute("height", number(r.height()));
}

// Bold and italic are written only when set, since a FontSpec starts with both false and readFont
// keeps that when the attributes are missing.
void writeFont(QXmlStreamWriter& w, const FontSpec& f)
{
    w.writeAttribute("family", f.family);
    w.writeAttribute("size", number(f.pointSize));
    if (f.bold) w.writeAttribute("bold", "true");
    if (f.italic) w.writeAttribute("italic", "true");
}

// The counterpart of readBand: a new item property has to be added to both. Attributes must be
// written before writeCharacters, which closes the start tag.
void writeItem(QXmlStreamWriter& w, const ReportItem& item)
{
    switch (item.kind) {
    case ReportItem::Kind::Text:
        w.writeStartElement("text");
        writeRect(w, item.rect);
        // Written only for a font of the text's own. Any font attribute would make
        // hasFontAttribute true on the next read and detach the text from the default font.
        if (item.fontSet) writeFont(w, item.font);
        if (item.align & Qt::AlignHCenter) w.writeAttribute("align", "center");
        else if (item.align & Qt::AlignRight) w.writeAttribute("align", "right");
        if (item.align & Qt::AlignTop) w.writeAttribute("valign", "top");
        else if (item.align & Qt::AlignBottom) w.writeAttribute("valign", "bottom");
        if (item.wrap) w.writeAttribute("wrap", "true");
        if (!item.format.isEmpty()) w.writeAttribute("format", item.format);
        // A missing border reads back as 0, not as ReportItem's initial 0.2, so leaving it out
        // means no border.
        if (item.lineWidth > 0) w.writeAttribute("border", number(item.lineWidth));
        w.writeCharacters(item.text);
        w.writeEndElement();
        break;
    case ReportItem::Kind::Line:
        // An empty element takes the attributes that follow and closes itself, so no
        // writeEndElement belongs here.
        w.writeEmptyElement("line");
        w.writeAttribute("x1", number(item.from.x()));
        w.writeAttribute("y1", number(item.from.y()));
        w.writeAttribute("x2", number(item.to.x()));
        w.writeAttribute("y2", number(item.to.y()));
        w.writeAttribute("line-width", number(item.lineWidth));
        break;
    case ReportItem::Kind::Frame:
        w.writeEmptyElement("frame");
        writeRect(w, item.rect);
        w.writeAttribute("line-width", number(item.lineWidth));
        break;
    case ReportItem::Kind::Picture:
        w.writeStartElement("picture");
        writeRect(w, item.rect);
        // A picture read from a file stays a reference; one without a file is embedded.
        if (!item.file.isEmpty()) w.writeAttribute("file", item.file);
        else w.writeCharacters(QString::fromLatin1(item.imageData.toBase64()));
        w.writeEndElement();
        break;
    }
}

// Reads the items of one <band> up to its end element.
void readBand(QXmlStreamReader& r, ReportBand* band, const QString& baseDir)
{
    // Each known branch must consume its element up to the end tag, by readElementText or
    // skipCurrentElement. Otherwise the next call would meet that end tag, return false and end
    // the band early.
    while (r.readNextStartElement()) {
        const QXmlStreamAttributes a = r.attributes();
        ReportItem item;
        const QStringView tag = r.name();
        if (tag == u"text") {
            item.kind = ReportItem::Kind::Text;
            item.rect = readRect(a);
            item.fontSet = hasFontAttribute(a);
            readFont(a, &item.font);
            item.align = readAlignment(a);
            item.wrap = attrBool(a, QLatin1String("wrap"), false);
            item.format = a.value(QLatin1String("format")).toString();
            item.lineWidth = attrNumber(a, QLatin1String("border"), 0);
            // A child element inside the text raises a reader error here, which makes fromXml
            // reject the template.
            item.text = r.readElementText();
        } else if (tag == u"line") {
            item.kind = ReportItem::Kind::Line;
            item.from = QPointF(attrNumber(a, QLatin1String("x1"), 0), attrNumber(a, QLatin1String("y1"), 0));
            item.to = QPointF(attrNumber(a, QLatin1String("x2"), 0), attrNumber(a, QLatin1String("y2"), 0));
            item.lineWidth = attrNumber(a, QLatin1String("line-width"), 0.2);
            r.skipCurrentElement();
        } else if (tag == u"frame") {
            item.kind = ReportItem::Kind::Frame;
            item.rect = readRect(a);
            item.lineWidth = attrNumber(a, QLatin1String("line-width"), 0.2);
            r.skipCurrentElement();
        } else if (tag == u"picture") {
            item.kind = ReportItem::Kind::Picture;
            item.rect = readRect(a);
            item.file = a.value(QLatin1String("file")).toString();
            // Read even when a file is named, because this call also moves the reader past the end
            // tag.
            const QString content = r.readElementText().trimmed();
            if (!item.file.isEmpty()) {
                // A relative name is resolved against baseDir, an absolute one is used as it is.
                // If the file cannot be opened, imageData stays empty and no error is raised; the
                // name is kept, so toXml still writes the reference.
                QFile f(QDir(baseDir).filePath(item.file));
                if (f.open(QIODevice::ReadOnly)) item.imageData = f.readAll();
            } else {
                item.imageData = QByteArray::fromBase64(content.toLatin1());
            }
        } else {
            r.raiseError(QStringLiteral("unknown element <%1> in a band").arg(tag));
            return;
        }
        band->items.append(item);
    }
}

void readPage(const QXmlStreamAttributes& a, ReportTemplate* t)
{
    const QStringView size = a.value(QLatin1String("size"));
    // A width without a size also means custom paper: width="80" alone gives 80 by 297 mm.
    // ExactMatch keeps the given measures where a fuzzy match could snap them to a nearby standard
    // size.
    if (size.compare(u"custom", Qt::CaseInsensitive) == 0 || (size.isEmpty() && a.hasAttribute(QLatin1String("width")))) {
        t->pageSize = QPageSize(QSizeF(attrNumber(a, QLatin1String("width"), 210), attrNumber(a, QLatin1String("height"), 297)),
                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else {
        // A missing or unknown name matches nothing and leaves the page size as it was, A4 for a
        // new template.
        for (const auto& p : kPaperNames)
            if (size.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) t->pageSize = QPageSize(p.id);
    }
    t->orientation = a.value(QLatin1String("orientation")) == u"landscape" ? QPageLayout::Landscape : QPageLayout::Portrait;
    t->margins = QMarginsF(attrNumber(a, QLatin1String("left"), 10), attrNumber(a, QLatin1String("top"), 10),
                           attrNumber(a, QLatin1String("right"), 10), attrNumber(a, QLatin1String("bottom"), 10));
}

} // namespace

// Splits the list in order of preference, trims each name and drops blank entries: "DejaVu Sans,
// Noto Sans CJK SC" gives two names, the second without its leading space.
QStringList FontSpec::families() const
{
    QStringList out;
    for (const QString& f : family.split(u',', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty()) out.append(f.trimmed());
    return out;
}

QString bandTypeName(BandType type)
{
    for (const auto& b : kBandNames)
        if (b.type == type) return QLatin1String(b.name);
    return {};
}

// With several bands of one type the first wins. The pointer refers into `bands`, so it must not
// be used after that list changes or the template is gone.
const ReportBand* ReportTemplate::band(BandType type) const
{
    for (const ReportBand& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

QPageLayout ReportTemplate::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// fullRect already has the orientation applied: A4 landscape is 297 by 210 mm, and margins of 10
// leave 277 by 190.
QSizeF ReportTemplate::contentSize() const
{
    const QSizeF paper = pageLayout().fullRect(QPageLayout::Millimeter).size();
    return QSizeF(paper.width() - margins.left() - margins.right(),
                  paper.height() - margins.top() - margins.bottom());
}

ReportTemplate ReportTemplate::fromXml(const QString& xml, bool* ok, QString* error, const QString& baseDir)
{
    ReportTemplate t;
    QXmlStreamReader r(xml);
    // Malformed XML and a wrong root element both fail here. The else branch below raises its own
    // message only when the parser has none, so syntax errors keep their original text.
    if (r.readNextStartElement() && r.name() == u"report") {
        t.name = r.attributes().value(QLatin1String("name")).toString();
        while (r.readNextStartElement()) {
            const QXmlStreamAttributes a = r.attributes();
            if (r.name() == u"page") {
                readPage(a, &t);
                // readPage uses only the attributes, so the reader must still be moved to the end
                // of the element before the loop goes on.
                r.skipCurrentElement();
            } else if (r.name() == u"font") {
                readFont(a, &t.defaultFont);
                r.skipCurrentElement();
            } else if (r.name() == u"band") {
                ReportBand band;
                if (!parseBandType(a.value(QLatin1String("type")), &band.type)) {
                    r.raiseError(QStringLiteral("unknown band type \"%1\"").arg(a.value(QLatin1String("type"))));
                    break;
                }
                band.height = attrNumber(a, QLatin1String("height"), 0);
                // Returns with the reader at the band's end tag, or with an error raised. In the
                // latter case the band is still appended, but the whole template is dropped below.
                readBand(r, &band, baseDir);
                t.bands.append(band);
            } else {
                r.raiseError(QStringLiteral("unknown element <%1>").arg(r.name()));
            }
        }
    } else if (!r.hasError()) {
        r.raiseError(QStringLiteral("not a report template"));
    }
    const bool good = !r.hasError();
    if (ok) *ok = good;
    // The line number is filled in first, so a percent sign in the error text is not taken for a
    // placeholder. On success the caller's string is emptied.
    if (error) *error = good ? QString() : QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
    return good ? t : ReportTemplate();
}

ReportTemplate ReportTemplate::fromFile(const QString& path, bool* ok, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        if (error) *error = f.errorString();
        return ReportTemplate();
    }
    // The template's own folder becomes baseDir, so pictures named by relative path are found
    // beside it.
    return fromXml(QString::fromUtf8(f.readAll()), ok, error, QFileInfo(path).absolutePath());
}

ReportTemplate ReportTemplate::fromFileOrDefault(const QString& path, const QString& defaultXml, QString* problem)
{
    if (problem) problem->clear();
    if (QFileInfo::exists(path)) {
        bool ok = false;
        QString error;
        ReportTemplate t = fromFile(path, &ok, &error);
        if (ok) return t;
        // A damaged file must not stop the printing: the default still prints.
        if (problem) *problem = QStringLiteral("%1: %2").arg(path, error);
    } else if (problem) {
        *problem = QStringLiteral("%1: no such file").arg(path);
    }
    // Parsed without a baseDir, so relative picture names in the default XML are looked up from
    // the working directory; embedded pictures do not depend on it.
    return fromXml(defaultXml);
}

QString ReportTemplate::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("report");
    w.writeAttribute("name", name);

    w.writeEmptyElement("page");
    bool named = false;
    for (const auto& p : kPaperNames) {
        if (pageSize.id() == p.id) {
            w.writeAttribute("size", QLatin1String(p.name));
            named = true;
        }
    }
    // An A3 page, for example, has no row in kPaperNames and is written as custom, 297 by 420. The
    // size is the unrotated one, as orientation is written separately.
    if (!named) {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        w.writeAttribute("size", "custom");
        w.writeAttribute("width", number(mm.width()));
        w.writeAttribute("height", number(mm.height()));
    }
    w.writeAttribute("orientation", orientation == QPageLayout::Landscape ? "landscape" : "portrait");
    w.writeAttribute("left", number(margins.left()));
    w.writeAttribute("top", number(margins.top()));
    w.writeAttribute("right", number(margins.right()));
    w.writeAttribute("bottom", number(margins.bottom()));

    w.writeEmptyElement("font");
    writeFont(w, defaultFont);

    for (const ReportBand& b : bands) {
        w.writeStartElement("band");
        w.writeAttribute("type", bandTypeName(b.type));
        w.writeAttribute("height", number(b.height));
        for (const ReportItem& item : b.items) writeItem(w, item);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool ReportTemplate::save(const QString& path, QString* error) const
{
    // UTF-8 here matches the fromUtf8 in fromFile.
    return writeWholeFile(path, toXml().toUtf8(), error);
}

} // namespace lume::report
