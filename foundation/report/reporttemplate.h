// A band-report template: page setup and bands of texts, lines, frames and
// pictures, kept in the suite's own XML format.
//
// The file format (all lengths in millimetres, font sizes in points):
//
//   <report name="挂账单信息">
//     <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
//     <font family="DejaVu Sans, Noto Sans CJK SC" size="9"/>  (default font of the texts)
//     <band type="title" height="20">
//       <text x="0" y="0" width="190" height="10" size="14" bold="true" align="center">挂账单信息</text>
//       <text x="0" y="12" width="90" height="6">起始时间：[date1]</text>
//     </band>
//     <band type="columnHeader" height="6"> ... </band>
//     <band type="data" height="6">
//       <text x="0" y="0" width="12" height="6">[#line]</text>
//       <text x="12" y="0" width="30" height="6" format="0.00" align="right" border="0.2">[zdjl_xfje]</text>
//     </band>
//     <band type="summary" height="8"><text ... format="0.00">[#sum:zdjl_xfje]</text></band>
//     <band type="pageFooter" height="8"><text ...>第[#page]页 共[#pages]页</text></band>
//     <line x1="0" y1="5" x2="190" y2="5" line-width="0.3"/>  (inside a band)
//     <frame x="0" y="0" width="190" height="6" line-width="0.2"/>
//     <picture x="0" y="0" width="30" height="10" file="logo.png"/>  (or base64 content)
//   </report>
//
// `size` is A4, A5, B5, Letter or `custom` with `width` and `height`. Band types:
// title (once, at the top of the first page), pageHeader (top of every page),
// columnHeader (above the data rows on every page that has some), data (once
// per row of the data set), summary (after the last row), pageFooter (bottom of
// every page). A text's `[name]` names a column of the data set (the current
// row in the data band, the last row elsewhere), else a report variable, else a
// built-in: #page, #pages, #line (row number from 1), #count (rows), #date,
// #time, #datetime, #sum:column. Names compare without regard to case; an
// unknown name prints as written; "[[" prints "[". Values are put in as they
// are, never read again as template text, so a quote or bracket in a value
// prints as itself. `format` on a text applies to numbers ("0", "0.00",
// "#,##0.00") and to dates ("yyyy-MM-dd").
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace lume::report {

enum class BandType { Title, PageHeader, ColumnHeader, Data, Summary, PageFooter };

struct FontSpec {
    // Families in order of preference, separated by commas. Latin letters and
    // digits come from DejaVu Sans by default: with Noto Sans CJK's own digits
    // the PDF's text (copying, searching) loses them.
    QString family = QStringLiteral("DejaVu Sans, Noto Sans CJK SC");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;

    QStringList families() const;
};

struct ReportItem {
    enum class Kind { Text, Line, Frame, Picture };
    Kind kind = Kind::Text;
    QRectF rect;                 // Text, Frame, Picture: position and size in mm
    QPointF from, to;            // Line: end points in mm
    double lineWidth = 0.2;      // Line, Frame; Text: the border's width, 0 for none
    // Text
    QString text;                // with [name] placeholders
    FontSpec font;
    bool fontSet = false;        // false: the template's default font
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString format;
    // Picture
    QString file;                // as written in the template
    QByteArray imageData;        // the picture's bytes (embedded or read from `file`)
};

struct ReportBand {
    BandType type = BandType::Data;
    double height = 0;           // mm
    QList<ReportItem> items;
};

class ReportTemplate {
public:
    QString name;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};   // mm
    FontSpec defaultFont;
    QList<ReportBand> bands;

    // The band of a type, or nullptr when the template has none.
    const ReportBand* band(BandType type) const;
    // The page without margins, in mm, as the bands lay out on it.
    QSizeF contentSize() const;
    QPageLayout pageLayout() const;      // paper and orientation, no margins

    // Reads a template; pictures named by file are read relative to `baseDir`.
    static ReportTemplate fromXml(const QString& xml, bool* ok = nullptr,
                                  QString* error = nullptr, const QString& baseDir = {});
    static ReportTemplate fromFile(const QString& path, bool* ok = nullptr, QString* error = nullptr);
    // The file when it exists and reads; otherwise the default template given
    // as XML text (the suite ships one for each template file it names).
    // `problem`, when given, receives why the file was not used ("" when it was).
    static ReportTemplate fromFileOrDefault(const QString& path, const QString& defaultXml,
                                            QString* problem = nullptr);

    QString toXml() const;
    bool save(const QString& path, QString* error = nullptr) const;
};

QString bandTypeName(BandType type);

} // namespace lume::report
