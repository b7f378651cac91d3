// The receipt-printer options of this station (kfQtdysz.ini, section Qtdysz)
// as the settings window edits them: what each bill-printing mode keeps, and
// the checks on the typed counts.
#pragma once

#include <QString>

namespace lume::desk::settings {

struct ReceiptOptions {
    int Dykg = 0;                 // 0 off, 1 receipt printer, 2 designed report
    QString Dyys;                 // layout name
    QString Dyjmc;                // printer
    QString et1, et2, et3, et4;   // header and footer lines, without their dot
    int Mxdyfs = 0;
    bool DyTc = false;
    bool Qyqz = false;
    bool Qyqx = false;            // the one cash-drawer switch of every receipt
    QString Jskh = QStringLiteral("5");
    QString Dysl = QStringLiteral("1");
    QString BtDzt = QStringLiteral("普通");
    QString DyjXh;
    bool PjdyYl = true;
    bool PjDyTc = false;
};

// Reads the file of the program folder; a missing file or key reads as its
// default.
ReceiptOptions readReceiptOptions();

// Writes the keys of `o.Dykg`'s mode in one replacement of the file (the
// other modes' keys stay as they were). False when the file could not be
// written: it is then unchanged.
bool saveReceiptOptions(const ReceiptOptions& o);

// The copies: a whole number above 0. The feed lines: a whole number, 0 or more.
bool validCopies(const QString& text);
bool validFeedLines(const QString& text);

} // namespace lume::desk::settings
