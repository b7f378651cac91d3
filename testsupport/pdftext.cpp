// Reading back the text of PDFs with pdftotext.
#include "testsupport/pdftext.h"

#include "foundation/report/reportrenderer.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

namespace lume::test {

namespace {

// CJK fonts draw a radical and its ideograph (⻚ and 页) with one glyph, and the
// PDF's text map names the radical; Unicode's table of equivalents gives the
// ideograph back (Debian package unicode-data).
const QHash<char32_t, char32_t>& equivalentIdeographs()
{
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> map;
        QFile f(QStringLiteral("/usr/share/unicode/EquivalentUnifiedIdeograph.txt"));
        if (!f.open(QIODevice::ReadOnly)) return map;
        while (!f.atEnd()) {
            const QString line = QString::fromLatin1(f.readLine()).section(u'#', 0, 0).trimmed();
            const QStringList fields = line.split(u';');
            if (fields.size() != 2) continue;
            const QStringList range = fields.at(0).trimmed().split(QStringLiteral(".."));
            const char32_t target = fields.at(1).trimmed().toUInt(nullptr, 16);
            const char32_t first = range.first().toUInt(nullptr, 16);
            const char32_t last = range.last().toUInt(nullptr, 16);
            for (char32_t c = first; c && c <= last; ++c) map.insert(c, target);
        }
        return map;
    }();
    return table;
}

QString withUnifiedIdeographs(const QString& text)
{
    const auto& table = equivalentIdeographs();
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const char32_t mapped = table.value(c, c);
        out += QString::fromUcs4(&mapped, 1);
    }
    // compatibility ideographs (U+F900...) decompose canonically to the unified ones
    return out.normalized(QString::NormalizationForm_C);
}

} // namespace

QString pdfText(const QString& pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return withUnifiedIdeographs(QString::fromUtf8(p.readAllStandardOutput()));
}

QStringList pdfPages(const QString& pdfPath)
{
    const QString text = pdfText(pdfPath);
    if (text.isEmpty()) return {};
    QStringList pages = text.split(u'\f');
    // pdftotext ends the last page with a form feed too.
    if (pages.size() > 1 && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QStringList renderedReportPages(const report::ReportTemplate& tpl, const report::ReportData& data)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!report::renderToPdf(tpl, data, path)) return {};
    return pdfPages(path);
}

} // namespace lume::test
