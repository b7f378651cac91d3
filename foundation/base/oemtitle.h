// The reseller's title from the side file SysCard.DLL in the program folder:
// the text put in front of every main window's caption.
#pragma once

#include <QString>

namespace lume {

// The side file is data: 20-byte records; entry n starts at record
// (n - 1) * 200 + 100, its first record holds the entry's length as a
// little-endian 32-bit integer at bytes 4..7, and byte 0 of that record and
// the following ones carry the entry's bytes (GBK), one per record, each
// combined by exclusive or with OemKey. Entry 1 is the title, entry 4 must
// equal OemCheckValue. Whoever prepares the file uses these two constants.
//
// With this key the only printable character whose scrambled form is a blank
// or below is "?", so a title cannot end in "?" (trailing bytes of code 32 or
// less are dropped before unscrambling).
inline constexpr unsigned char OemKey = 0x1f;
inline constexpr char OemCheckValue[] = "LumeOEMTitleFile";   // 16 characters
inline constexpr int OemEntryMaxBytes = 70;

// The title, or empty when the file is missing, not marked valid or damaged.
QString ReadOEMTitle();
QString ReadOEMTitleFrom(const QString& path);

// Entry n unscrambled; empty when the file is missing or too short for it.
// An entry claiming more than 70 bytes is read as its first 70.
QString ReadOEMEntry(int n);
QString ReadOEMEntryFrom(const QString& path, int n);

} // namespace lume
