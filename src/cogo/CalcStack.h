#pragma once

#include <QByteArray>
#include <QString>

// The calculator's stack without its window: 20 numbers with unit tags, the
// stack commands and the bytes of "CalcStack.bin".
class CCalcStack
{
public:
    static constexpr int Size = 20;
    static constexpr int RecordSize = 12;
    static constexpr int FileSize = Size * RecordSize; // 240 bytes, no header

    // Unit tags (0 empty, 1 plain, 2-4 lengths, 5-7 angles).
    enum CalcUnit : int { Empty = 0, Plain = 1, Metre = 2, Foot = 3, UsFoot = 4, Radian = 5, Degree = 6, Grad = 7 };

    // Message texts of a refused command.
    enum : int { TextTooFew = 20684, TextInfinite = 20685, TextNaN = 20686, TextWrongUnit = 20687 };

    CCalcStack() { Clear(); }

    double Value(int i) const { return m_values[i]; }
    int Unit(int i) const { return m_units[i]; }
    bool IsEmpty(int i) const { return m_units[i] == Empty; }

    // Every entry up one place (entry 19 lost), then v as X.
    void Push(double v, int unit);
    // Every entry down one place, entry 19 emptied.
    void Drop();
    void Clear();

    // Runs a stack command (256 to 293, the window's own ones excepted); 0,
    // or the text of the message that refused it, the stack then unchanged.
    int Run(int command);
    // Swap: with a selected entry, that entry taken out and pushed back as X
    // (an empty one does nothing); entry -1 exchanges X and Y.
    int Swap(int selectedEntry);

    // "%.*G" with 10 digits, trailing zeros and point removed.
    static QString FormatValue(double v);
    static QString Suffix(int unit);
    // The list row of an entry: "n:" and the value right-aligned to 22
    // characters with non-breaking spaces.
    QString RowText(int entry) const;

    static double RoundSnap(double v);
    // Packed degrees-minutes-seconds (D.MMSSsss) to and from degrees.
    static double DmsToDeg(double x);
    static double DegToDms(double x);

    // The file's 240 bytes: per record a little-endian double and 32-bit tag.
    QByteArray ToBytes() const;
    // Fills the records the bytes hold from an empty stack; a record cut
    // short gets the bytes present, the rest zero; a tag outside 0 to 7 is
    // an empty entry.
    void FromBytes(const QByteArray& bytes);

private:
    int Needs(int n) const;
    int ConvertUnit(int target);

    double m_values[Size];
    int m_units[Size];
};
