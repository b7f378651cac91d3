// Rights strings of an operator's group.
#include "foundation/auth/rights.h"

namespace lume {

// Reads the digit strings that hold a group's rights: a stored string is first stripped and
// checked, and its digits can then be asked position by position.
const QStringList& rightsColumns()
{
    // A constant list, built once.
    static const QStringList cols = {
        "kf_ctcz", "kf_xfcz", "kf_skcz", "kf_zwgl", "kf_fwzx", "kf_hygl", "kf_xydw", "kf_ydgl",
        "kf_jcgl", "kf_fzgj", "kf_xtwh", "kf_yycx", "cy_ctcz", "cy_xfcz", "cy_skcz", "cy_zwgl",
        "cy_hygl", "cy_ydgl", "cy_jcgl", "cy_cphc", "cy_gqgl", "cy_fzgj", "cy_xtwh", "cy_yycx",
        "kc_rcgl", "kc_kcgl", "kc_tjcx", "kc_xtsz", "rs_rsgl", "rs_gzgl", "rs_tjcx", "rs_xtsz",
        "pos_qx", "xtsz_jcsz", "xtsz_xysz", "xtsz_cysz", "xtsz_kfsz"};
    return cols;
}

bool rightGranted(const QString& digits, int position)
{
    // The bounds are tested before at(), which must not be called out of range. For "121" position
    // 2 is granted and position 4 is not.
    return position >= 1 && position <= digits.size() && digits.at(position - 1) == u'2';
}

StoredRights readRightsString(const QString& stored)
{
    int end = int(stored.size());
    while (end > 0 && stored.at(end - 1) == u' ') --end;
    const QString digits = stored.left(end);
    // One foreign character rejects the whole string: "12 1" is unreadable, while "121  " gives
    // "121". An all-blank string is readable but holds no digits.
    for (const QChar c : digits)
        if (c != u'1' && c != u'2') return StoredRights{QString(), false};
    return StoredRights{digits, true};
}

} // namespace lume
