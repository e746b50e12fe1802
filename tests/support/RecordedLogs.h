#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Pieces cut out of the recorded receiver logs beside the project.
namespace qvtest {

// The OEM binary frames of a recording, cut by their own lengths (no CRC
// looked at); a frame the recording ends inside is left out.
inline QList<QByteArray> NovatelFramesOf(const QByteArray& file)
{
    QList<QByteArray> frames;
    const auto u8 = [&](qsizetype i) { return static_cast<unsigned char>(file[i]); };
    qsizetype at = 0;
    while ((at = file.indexOf(QByteArray("\xAA\x44\x12", 3), at)) >= 0 && at + 10 <= file.size()) {
        const qsizetype size = qsizetype(u8(at + 3)) + (u8(at + 8) | u8(at + 9) << 8) + 4;
        if (at + size > file.size())
            break;
        frames.append(file.mid(at, size));
        at += size;
    }
    return frames;
}

// The whole "$GP" sentences (with their checksums) among a recording's
// binary messages, at most limit of them.
inline QStringList NmeaSentencesOf(const QByteArray& raw, int limit)
{
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*\\r\\n$]*\\*[0-9A-F]{2}"));
    QStringList sentences;
    for (auto it = re.globalMatch(QString::fromLatin1(raw)); it.hasNext() && sentences.size() < limit;)
        sentences << it.next().captured(0);
    return sentences;
}

// The text of the parameter messages ("PM", three hex digits of the length,
// the text, "@" and two hex digits of the checksum) of a JPS recording, in
// order, without their "@" and checksum.
inline QList<QByteArray> JpsParameterTextsOf(const QByteArray& file)
{
    QList<QByteArray> texts;
    static const QRegularExpression head(QStringLiteral("^PM[0-9A-F]{3}$"));
    static const QRegularExpression tail(QStringLiteral("@[0-9A-F]{2}$"));
    for (qsizetype at = 0; (at = file.indexOf("PM", at)) >= 0 && at + 5 <= file.size(); ++at) {
        if (!head.match(QString::fromLatin1(file.mid(at, 5))).hasMatch())
            continue;
        const qsizetype n = file.mid(at + 2, 3).toInt(nullptr, 16);
        const QByteArray body = file.mid(at + 5, n);
        if (body.size() != n || !tail.match(QString::fromLatin1(body)).hasMatch())
            continue;
        texts.append(body.left(n - 3));
        at += 4 + n;
    }
    return texts;
}

} // namespace qvtest
