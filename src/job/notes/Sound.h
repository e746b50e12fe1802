#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/AudioStream.h"

// The 44-byte header of a voice note's WAV file.
struct WaveHeader
{
    quint32 riffSize = 36;
    quint16 formatTag = 1;
    quint16 channels = 1;
    quint32 samplesPerSecond = 11025;
    quint32 bytesPerSecond = 11025;
    quint16 blockAlign = 1;
    quint16 bitsPerSample = 8;
    quint32 dataSize = 0;

    static constexpr int Size = 44;
    // The header of our recordings: both sizes 0 while one runs, completed
    // with its dataBytes once it stopped.
    static QByteArray Recording(quint32 dataBytes, bool complete);
    QByteArray ToBytes() const;
    // Accepts "RIFF", "WAVE", "fmt " and "data" at their places, then takes
    // every field as it stands.
    static bool Parse(const QByteArray& bytes, WaveHeader* out);
    // Linear PCM in a layout the sound device can take.
    bool IsPlayable() const;
};

// Records a voice note from the microphone into a WAV file (8-bit mono PCM,
// 11025 Hz) and plays such files back. One worker thread per recording or
// playback moves the sound through two buffers; everything else runs on the
// caller's thread. Each object has its own state.
class CSound
{
public:
    static constexpr qint64 BufferSize = 16384;
    static constexpr int TextRecordTitle = 24434;
    static constexpr int TextNoBuffersRecord = 24435;
    static constexpr int TextCreateTitle = 24436;
    static constexpr int TextCannotCreate = 24437;
    static constexpr int TextInputDeviceTitle = 24438;
    static constexpr int TextPlayTitle = 24429;
    static constexpr int TextNoBuffersPlay = 24430;
    static constexpr int TextOpenTitle = 24431;
    static constexpr int TextCannotPlay = 24432;
    static constexpr int TextOutputDeviceTitle = 24433;
    static constexpr int TextRecordFailedTitle = 24440;
    static constexpr int TextRecordFailed = 24441;
    static constexpr int TextPlayFailedTitle = 24443;
    static constexpr int TextPlayFailed = 24444;
    static constexpr int TextVoiceNotePrefix = 23285;

    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void SetFolder(const QString& folder);
    // The path becomes folder + name + ".wav"; a new path stops whatever
    // runs. A name that could leave the folder gives no path at all.
    void SetFileName(const QString& name);
    // Names the point's voice note; false without a name, else whether the
    // note exists.
    bool SetFileForPoint(const QString& pointName);
    // The file name (without folder and extension) of a point's voice note,
    // the one name the note screen and the point store use.
    static QString VoiceNoteName(const QString& pointName);

    bool Exists() const;
    bool Delete();
    bool Record();
    bool Play();
    void Stop();

    QString GetPath() const { return m_path; }
    QString GetFolder() const { return m_folder; }
    bool IsFilePresent() const { return m_filePresent; }
    bool IsRecording() const;
    bool IsPlaying() const;
    // Waits until a playback has played to its end (or nothing runs); false
    // when the time ran out first.
    bool WaitForEnd(int ms);
    // The byte counts handed to the device, buffer by buffer, for the last
    // playback.
    QList<qint64> QueuedBufferSizes() const;
    // Sample bytes of the last recording, once it stopped.
    qint64 RecordedBytes() const { return m_dataBytes; }
    // Bytes taken from the device so far by the running recording.
    qint64 CapturedBytes() const { return m_captured; }

private:
    enum class State { Idle, Recording, Playing };

    void Message(int titleId, const QString& text) const;
    // A device that failed under the worker: the message waits for the
    // screen's thread.
    static void PostMessageFromWorker(int titleId, int textId, const QString& reason);
    void JoinWorker();
    void RecordLoop();
    void PlayLoop();
    qint64 ReadChunk(int buffer);
    bool AppendRecorded(const char* data, qint64 size);
    void FinishRecording();

    QString m_path;
    QString m_folder;
    bool m_filePresent = false;
    std::unique_ptr<char[]> m_buffers[2];
    qint64 m_filled[2] = {0, 0};

    // Between the caller's thread and the worker: the state and the queued
    // sizes under the lock; the file and counts belong to the worker while it
    // runs and to the caller once it is joined.
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    State m_state = State::Idle;
    QList<qint64> m_queued;
    std::atomic<bool> m_stopRequest{false};
    std::atomic<qint64> m_captured{0};
    std::thread m_worker;
    AudioStream m_input{AudioStream::Input};
    AudioStream m_output{AudioStream::Output};
    QFile m_file;
    WaveHeader m_header;
    qint64 m_dataBytes = 0;
    qint64 m_playLeft = 0;
    bool m_writeFailed = false;
};
