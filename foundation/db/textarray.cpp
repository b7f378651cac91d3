// Texts as one array parameter.
#include "foundation/db/textarray.h"

namespace lume {

// Each non-null element is quoted, so an empty text stays distinct from the bare NULL; an empty
// list gives {}.
QString textArrayLiteral(const QStringList& values)
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < values.size(); ++i) {
        if (i) out += u',';
        const QString& v = values.at(i);
        if (v.isNull()) {
            out += QStringLiteral("NULL");
            continue;
        }
        QString e = v;
        // Backslashes go first: the other order would double those added before quotes.
        e.replace(u'\\', QStringLiteral("\\\\"));
        e.replace(u'"', QStringLiteral("\\\""));
        out += u'"' + e + u'"';
    }
    return out + u'}';
}

QString sqlTextLiteral(QString text) { return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\''; }

} // namespace lume
