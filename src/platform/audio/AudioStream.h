#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Linear PCM as a WAV header gives it: 8-bit samples unsigned, wider ones
// signed little-endian.
struct AudioFormat
{
    int sampleRate = 11025;
    int channels = 1;
    int bitsPerSample = 8;
};

// One stream to or from the default sound device. Open and Close belong to
// one thread at a time; Read, Write and Drain block the calling (worker)
// thread, and Interrupt, from any thread, makes them return at once.
class AudioStream
{
public:
    enum Direction { Input, Output };

    explicit AudioStream(Direction direction);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // false with the sound system's reason in *error (no server, no device,
    // a format it refuses).
    bool Open(const AudioFormat& format, QString* error);
    bool IsOpen() const;
    void Close();

    // Input: waits for recorded bytes and copies at most max of them; 0 once
    // interrupted, -1 when the stream failed.
    qint64 Read(char* data, qint64 max);
    // Output: hands all bytes to the device; false when interrupted or failed.
    bool Write(const char* data, qint64 size);
    // Output: waits until everything written has been played.
    bool Drain();

    void Interrupt();
    // The reason of the last failure while the stream ran.
    QString LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
