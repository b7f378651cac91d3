// Money: an amount in whole fen, exact, with parsing and "0.00" formatting.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace lume {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromFen(int64_t fen) { Money m; m.m_fen = fen; return m; }
    // Parses "12", "12.5", "-0.05", " 3.456 " (more than two decimals round half up).
    // An empty or malformed text, a digit other than 0-9, an exponent
    // ("1e5"), or an amount that does not fit in 64 bits of fen gives zero
    // and *ok = false.
    static Money parse(const QString& text, bool* ok = nullptr);
    // A value read from the database (numeric arrives as an exact text) or typed.
    static Money fromVariant(const QVariant& v);
    // For the few places that hold a binary floating value; rounds half away from zero.
    static Money fromDouble(double yuan);

    constexpr int64_t fen() const { return m_fen; }
    QString toString() const;           // "1234.50", "-0.05"
    bool isZero() const { return m_fen == 0; }

    // amount × an exact decimal factor (a quantity, a rate such as "0.85"),
    // rounded half up; a factor that is no number or a product beyond 64
    // bits of fen gives zero and *ok = false.
    Money multipliedBy(const QString& decimalFactor, bool* ok = nullptr) const;
    // amount × n; a product beyond 64 bits of fen gives zero and *ok = false.
    Money multipliedBy(int64_t n, bool* ok = nullptr) const;
    // amount × num / den, rounded half up (away from zero); a result beyond
    // 64 bits of fen gives zero and *ok = false, never a wrapped amount.
    Money scaled(int64_t num, int64_t den, bool* ok = nullptr) const;

    Money operator+(Money o) const { return fromFen(m_fen + o.m_fen); }
    Money operator-(Money o) const { return fromFen(m_fen - o.m_fen); }
    Money operator-() const { return fromFen(-m_fen); }
    Money& operator+=(Money o) { m_fen += o.m_fen; return *this; }
    Money& operator-=(Money o) { m_fen -= o.m_fen; return *this; }
    auto operator<=>(const Money&) const = default;

private:
    int64_t m_fen = 0;
};

// Parses an exact decimal text into an integer scaled by 10^scale, rounding the
// digits beyond the scale half up. Used by Money and for quantities. Refuses
// any digit other than 0-9 and a value beyond 64 bits.
bool parseScaledDecimal(const QString& text, int scale, int64_t* out);
QString formatScaledDecimal(int64_t value, int scale);

// The amount in Chinese capital digits ("壹拾贰元伍角"). With `dropZeros` the
// zero places are left out as receipts write them. An amount not above zero
// gives "输入参数应大于零。"; more than fourteen digits of fen give "".
QString AmountInWords(bool dropZeros, Money amount);

} // namespace lume
