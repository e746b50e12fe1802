#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "job/RawFormat.h"
#include "job/TDSRaw.h"

// The fields a handler reads, as views of the line. The result is 1 only
// when every field was there with its tag and every number was a number; a
// field past the end of the line marks the record short, and a short record
// changes nothing.
//
// The line is split once: a handler reads several fields of every record it
// takes. Lines the split does not cover (line ends inside, notes, very many
// fields) go through the shared field reader, whose rules the split follows.
class RecordFields
{
public:
    explicit RecordFields(QStringView line) : m_line(line) { split(kMaxSplit); }
    // Only the first `fields` fields are read: a handler that needs the head
    // of a long record leaves the rest unsplit. Reading a field past them
    // counts as a short record.
    RecordFields(QStringView line, int fields) : m_line(line) { split(std::min(fields, kMaxSplit)); }

    template <size_t N>
    QString text(int index, const char16_t (&tag)[N])
    {
        QString holder;
        return view(index, tag, holder).toString();
    }
    // Valid while `holder` and the line live. The split line is read in
    // place; any other goes through the shared field reader, out of line.
    template <size_t N>
    Q_ALWAYS_INLINE QStringView view(int index, const char16_t (&tag)[N], QString& holder)
    {
        QStringView v;
        if (!m_split)
            return readerView(index, QStringView(tag, N - 1), holder);
        fast(index, QStringView(tag, N - 1), v);
        return v;
    }
    template <size_t N>
    Q_ALWAYS_INLINE double number(int index, const char16_t (&tag)[N], double preset)
    {
        return value<&CTDSRaw::GetFieldDouble, &rawfmt::scanDouble>(index, QStringView(tag, N - 1), preset);
    }
    template <size_t N>
    Q_ALWAYS_INLINE int integer(int index, const char16_t (&tag)[N], int preset)
    {
        return value<&CTDSRaw::GetFieldInt, &rawfmt::scanInt>(index, QStringView(tag, N - 1), preset);
    }
    // As the shared reader's GetFieldDouble(line, index, tag, out, 1) == 1:
    // false for a missing field, another tag or no number; `out` takes a
    // number even under another tag and keeps its value for an empty field.
    template <size_t N>
    bool read(int index, const char16_t (&tag)[N], double& out)
    {
        if (!m_split)
            return CTDSRaw::GetFieldDouble(m_line, index, QStringView(tag, N - 1), out, 1) == 1;
        if (index < 0 || index >= m_count)
            return false;
        const QStringView field(m_pieces[index].data, m_pieces[index].size);
        const bool tagged = tagIs(field, QStringView(tag, N - 1));
        const QStringView text = field.mid(std::min<qsizetype>(2, field.size()));
        if (text.isEmpty())
            return tagged;
        double v = 0.0;
        if (!rawfmt::scanDouble(text, v))
            return false;
        out = v;
        return tagged;
    }
    // The whole field, its tag included (the shared reader's check 0).
    QStringView whole(int index, QString& holder)
    {
        if (!m_split) {
            QStringView v;
            CTDSRaw::GetFieldView(m_line, index, QStringView(), v, holder, 0);
            return v;
        }
        if (index < 0 || index >= m_count)
            return QStringView();
        return QStringView(m_pieces[index].data, m_pieces[index].size);
    }

    // As the shared reader's GetFieldView(line, index, tag, out, holder, 1),
    // without touching the record's result.
    int field(int index, QStringView tag, QStringView& out, QString& holder) const
    {
        if (!m_split)
            return CTDSRaw::GetFieldView(m_line, index, tag, out, holder, 1);
        return piece(index, tag, out) ? 1 : 0;
    }

    bool complete() const { return m_complete; }
    int result() const { return m_ok && m_complete ? 1 : 0; }

private:
    static constexpr int kMaxSplit = 16;

    // A number keeps its preset when the field is empty or not a number.
    template <auto readField, auto scan, typename T>
    Q_ALWAYS_INLINE T value(int index, QStringView tag, T preset)
    {
        if (!m_split)
            return readerValue<readField>(index, tag, preset);
        T v = preset;
        QStringView text;
        if (fast(index, tag, text) && !text.isEmpty() && !scan(text, v))
            m_ok = false;
        return v;
    }

    // Pieces as the field reader counts them: a run of commas is one
    // separator. A line end inside a piece that is read leaves the line to
    // the shared reader, as does a record of more pieces than the split
    // holds.
    void split(int limit)
    {
        const char16_t* const begin = m_line.utf16();
        const qsizetype size = m_line.size();
        if (size == 0 || *begin == u'\n' || *begin == u'\r' || (size >= 2 && begin[0] == u'-' && begin[1] == u'-'))
            return;
        int n = 0;
        qsizetype start = 0;    // of the piece being looked at
        qsizetype stop = -1;    // where the piece past the limit starts
        qsizetype lineEnd = -1; // the first line end
        // False at the piece past the limit.
        const auto cut = [&](qsizetype comma) {
            if (comma > start) {
                if (n == limit) {
                    stop = start;
                    return false;
                }
                m_pieces[n++] = Piece{begin + start, comma - start};
            }
            start = comma + 1;
            return true;
        };
        qsizetype i = 0;
#if defined(__SSE2__)
        // Sixteen characters a step: their commas and line ends become bits,
        // the commas walked in order, with no branch per character.
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i cr = _mm_set1_epi16(u'\r');
        const __m128i lf = _mm_set1_epi16(u'\n');
        for (; size - i >= 16 && stop < 0; i += 16) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i + 8));
            unsigned commas = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(lo, comma), _mm_cmpeq_epi16(hi, comma))));
            const unsigned ends = unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_or_si128(_mm_cmpeq_epi16(lo, cr), _mm_cmpeq_epi16(lo, lf)),
                                _mm_or_si128(_mm_cmpeq_epi16(hi, cr), _mm_cmpeq_epi16(hi, lf)))));
            if (ends && lineEnd < 0)
                lineEnd = i + std::countr_zero(ends);
            for (; commas && cut(i + std::countr_zero(commas)); commas &= commas - 1) {
            }
        }
#endif
        for (; i < size && stop < 0; ++i) {
            if (begin[i] == u',')
                cut(i);
            else if ((begin[i] == u'\r' || begin[i] == u'\n') && lineEnd < 0)
                lineEnd = i;
        }
        if (stop < 0)
            cut(size);
        if (lineEnd >= 0 && (stop < 0 || lineEnd < stop))
            return;
        if (stop >= 0 && limit == kMaxSplit)
            return;
        m_count = n;
        m_split = true;
    }

    // The field reader's rules on the split line: the value after the
    // two-letter tag, the tag compared when one is asked for. False when
    // the field is not there.
    Q_ALWAYS_INLINE bool fast(int index, QStringView tag, QStringView& out)
    {
        if (index < 0 || index >= m_count) {
            out = QStringView();
            m_ok = false;
            if (index >= m_count)
                m_complete = false;
            return false;
        }
        if (!piece(index, tag, out))
            m_ok = false;
        return true;
    }
    // The value of a field of the split line; false when it is not there or
    // has another tag.
    Q_ALWAYS_INLINE bool piece(int index, QStringView tag, QStringView& out) const
    {
        out = QStringView();
        if (index < 0 || index >= m_count)
            return false;
        QStringView field(m_pieces[index].data, m_pieces[index].size);
        // The free-text field is a record's last: its commas are text.
        if (tag == u"--" && tagIs(field, tag))
            field = QStringView(field.utf16(), m_line.utf16() + m_line.size() - field.utf16());
        const qsizetype skip = std::min<qsizetype>(2, field.size());
        out = QStringView(field.utf16() + skip, field.size() - skip);
        return tag.isEmpty() || tagIs(field, tag);
    }

    // Tags are two characters: compared without the general string compare.
    static bool tagIs(QStringView field, QStringView tag)
    {
        if (tag.size() != 2 || field.size() < 2)
            return field.left(2) == tag;
        return field[0] == tag[0] && field[1] == tag[1];
    }

    Q_NEVER_INLINE QStringView readerView(int index, QStringView tag, QString& holder)
    {
        QStringView v;
        take(CTDSRaw::GetFieldView(m_line, index, tag, v, holder, 1), index);
        return v;
    }
    template <auto readField, typename T>
    Q_NEVER_INLINE T readerValue(int index, QStringView tag, T preset)
    {
        T v = preset;
        take(readField(m_line, index, tag, v, 1), index);
        return v;
    }

    void take(int ok, int index)
    {
        if (!ok)
            m_ok = false;
        if (m_count < 0)
            m_count = pieceCount(m_line);
        if (index >= m_count)
            m_complete = false;
    }

    static int pieceCount(QStringView line)
    {
        int n = 0;
        bool inPiece = false;
        for (QChar c : line) {
            const bool comma = c == u',';
            if (!comma && !inPiece)
                ++n;
            inPiece = !comma;
        }
        return n;
    }

    // Only the first m_count are set.
    struct Piece
    {
        const char16_t* data;
        qsizetype size;
    };
    QStringView m_line;
    Piece m_pieces[kMaxSplit];
    int m_count = -1;
    bool m_split = false;
    bool m_ok = true;
    bool m_complete = true;
};

