#pragma once

#include <QString>
#include <QVarLengthArray>

// The fields of one sentence found in one scan, for a parser that reads
// many of them: each reader gives what the G2BaseHelpers function of the
// same name gives for that sentence (made beside them, in G2BaseHelpers.cpp,
// from the same scan and number readers). The sentence must outlive it.
class SentenceFields
{
public:
    explicit SentenceFields(const QString& sentence);
    int Count() const { return m_count; }
    int GetField(int n, QString& out) const;
    int GetFieldInt(int n, int* out) const;
    int GetFieldDouble(int n, double* out) const;

private:
    const QString& m_sentence;
    // Where each separator that ends a field stands.
    QVarLengthArray<int, 32> m_ends;
    int m_count = 0;
};
