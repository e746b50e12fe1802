/*
 * Implements the stream for a build without sound: Open fails with a fixed reason, and Read, Write
 * and Drain fail at once instead of blocking.
 */
#include "platform/audio/AudioStream.h"

#include <QCoreApplication>

struct AudioStream::Impl
{
};

AudioStream::AudioStream(Direction) : d(std::make_unique<Impl>()) {}
AudioStream::~AudioStream() = default;

bool AudioStream::Open(const AudioFormat&, QString* error)
{
    if (error)
        *error = QStringLiteral("This build has no sound input or output.");
    return false;
}

bool AudioStream::IsOpen() const { return false; }
void AudioStream::Close() {}
// Returns -1 and not 0, because 0 would mean interrupted.
qint64 AudioStream::Read(char*, qint64) { return -1; }
bool AudioStream::Write(const char*, qint64) { return false; }
bool AudioStream::Drain() { return false; }
void AudioStream::Interrupt() {}
QString AudioStream::LastError() const { return QStringLiteral("This build has no sound input or output."); }
