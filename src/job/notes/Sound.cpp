/*
 * Records a voice note into a WAV file and plays it back, with one worker thread at a time. Record
 * and Play prepare the file, the device and the buffers on the calling thread and then start the
 * worker, which owns them until it is joined. Stop is the meeting point: it interrupts the device,
 * joins the worker and, after a recording, completes the file. Record, Play, Delete and a change
 * of file name call it first. The state and the list of queued sizes are shared between the
 * threads and guarded by m_lock.
 */
#include "job/notes/Sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <new>

#include "design/CgPointsQV.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The fixed part of voice-note names when no language module gives one.
const char* const kVoiceNotePrefix = "VoiceNote_";

// WAV numbers are little-endian whatever the machine, so all header fields pass through these four
// helpers.
void Put16(char* p, quint16 v) { qToLittleEndian(v, p); }
void Put32(char* p, quint32 v) { qToLittleEndian(v, p); }
quint16 Get16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 Get32(const char* p) { return qFromLittleEndian<quint32>(p); }

} // namespace

// ---- header ----

QByteArray WaveHeader::Recording(quint32 dataBytes, bool complete)
{
    WaveHeader h;
    h.dataSize = complete ? dataBytes : 0;
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count: 1000
    // data bytes give 1036. Both sizes stay 0 until the recording is complete.
    h.riffSize = complete ? dataBytes + 36 : 0;
    return h.ToBytes();
}

QByteArray WaveHeader::ToBytes() const
{
    QByteArray b(Size, '\0');
    char* p = b.data();
    memcpy(p, "RIFF", 4);
    Put32(p + 4, riffSize);
    memcpy(p + 8, "WAVE", 4);
    memcpy(p + 12, "fmt ", 4);
    // 16 is the length of a plain PCM format block, which puts the "data" tag at byte 36.
    Put32(p + 16, 16);
    Put16(p + 20, formatTag);
    Put16(p + 22, channels);
    Put32(p + 24, samplesPerSecond);
    Put32(p + 28, bytesPerSecond);
    Put16(p + 32, blockAlign);
    Put16(p + 34, bitsPerSample);
    memcpy(p + 36, "data", 4);
    Put32(p + 40, dataSize);
    return b;
}

bool WaveHeader::Parse(const QByteArray& bytes, WaveHeader* out)
{
    if (bytes.size() < Size)
        return false;
    const char* p = bytes.constData();
    // Accepts just the layout ToBytes writes; a file with other blocks before "data" is refused.
    // The output stays untouched on failure.
    if (memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0 || memcmp(p + 12, "fmt ", 4) != 0
        || memcmp(p + 36, "data", 4) != 0)
        return false;
    WaveHeader h;
    h.riffSize = Get32(p + 4);
    h.formatTag = Get16(p + 20);
    h.channels = Get16(p + 22);
    h.samplesPerSecond = Get32(p + 24);
    h.bytesPerSecond = Get32(p + 28);
    h.blockAlign = Get16(p + 32);
    h.bitsPerSample = Get16(p + 34);
    h.dataSize = Get32(p + 40);
    *out = h;
    return true;
}

bool WaveHeader::IsPlayable() const
{
    // Format tag 1 is uncompressed PCM. The limits keep damaged headers from reaching the audio
    // device.
    if (formatTag != 1 || channels < 1 || channels > 8 || samplesPerSecond < 1000 || samplesPerSecond > 384000)
        return false;
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        return false;
    // A block is one sample for each channel: 2 channels of 16 bits need 4 bytes.
    return blockAlign == channels * bitsPerSample / 8;
}

// ---- recorder ----

CSound::CSound()
{
    // A failed allocation leaves a null buffer instead of throwing; Record and Play test for it
    // and show a message.
    for (auto& b : m_buffers)
        b.reset(new (std::nothrow) char[BufferSize]);
}

CSound::~CSound()
{
    // Destroying a thread object that is still joinable ends the program, so the worker is joined
    // here.
    Stop();
}

void CSound::Message(int titleId, const QString& text) const
{
    CPrompt prompt(CLoadStr(titleId), nullptr, 4);
    prompt.ShowMessage(text, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
}

void CSound::PostMessageFromWorker(int titleId, int textId, const QString& reason)
{
    // Shown on the screen's thread; nothing of the recorder is needed there,
    // so the recorder may be gone by then.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The values are captured by copy and the call is queued, so the worker does not wait for the
    // message to be closed.
    QMetaObject::invokeMethod(
        app,
        [titleId, textId, reason] {
            CPrompt prompt(CLoadStr(titleId), nullptr, 4);
            prompt.ShowMessage(QStringLiteral("%1 %2").arg(CLoadStr(textId), reason).trimmed(), QString(), QString(),
                               XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        },
        Qt::QueuedConnection);
}

QString CSound::VoiceNoteName(const QString& pointName)
{
    // From the untranslated module: a language change must not lose notes.
    QString prefix;
    if (CQVBaseApp* app = QVGetBaseApp()) {
        if (const CResourceModule* module = app->GetDefaultResourceModule())
            prefix = module->GetString(TextVoiceNotePrefix);
    }
    if (prefix.isEmpty())
        prefix = QString::fromLatin1(kVoiceNotePrefix);
    // Point "12" with the built-in prefix gives "VoiceNote_12"; SetFileName adds the extension.
    return prefix + pointName;
}

void CSound::SetFolder(const QString& folder)
{
    m_folder = folder;
    // Until SetFileName is called again there is no file: Exists answers false and Record and Play
    // refuse.
    m_path.clear();
}

void CSound::SetFileName(const QString& name)
{
    // Without a folder a name would land wherever the program happens to run.
    QString path;
    if (!m_folder.isEmpty() && !name.isEmpty() && CgPointsQV::IsNameSafeForFiles(name)) {
        path = m_folder;
        if (!path.endsWith(u'/'))
            path += u'/';
        path += name + QStringLiteral(".wav");
    }
    // Setting the same file again leaves a running sound alone. A refused name yields an empty
    // path, which deselects the current file.
    if (path == m_path)
        return;
    // Stopped before the path changes, so a finished recording marks its
    // own file present and not the new one.
    Stop();
    m_path = path;
    m_filePresent = Exists();
}

bool CSound::SetFileForPoint(const QString& pointName)
{
    // An empty point name changes nothing; the file set earlier stays selected.
    if (pointName.isEmpty())
        return false;
    SetFileName(VoiceNoteName(pointName));
    return m_filePresent;
}

bool CSound::Exists() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isFile();
}

bool CSound::Delete()
{
    // Never under a worker that still writes or reads the file.
    Stop();
    const bool ok = !m_path.isEmpty() && QFile::remove(m_path);
    // Set after Stop, because finishing a recording marks the file as present.
    m_filePresent = false;
    return ok;
}

bool CSound::IsRecording() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_state == State::Recording;
}

bool CSound::IsPlaying() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_state == State::Playing;
}

QList<qint64> CSound::QueuedBufferSizes() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_queued;
}

bool CSound::WaitForEnd(int ms)
{
    std::unique_lock<std::mutex> g(m_lock);
    // Returns true as soon as nothing is playing, at once if nothing was, and false on timeout.
    // Testing the state covers an end that came before the wait.
    return m_ended.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_state != State::Playing; });
}

void CSound::JoinWorker()
{
    // A worker that ran to its end by itself is still joinable and must be joined before m_worker
    // can take a new thread.
    if (m_worker.joinable())
        m_worker.join();
}

bool CSound::Record()
{
    if (IsRecording())
        return true;
    // One sound at a time.
    Stop();
    if (!m_buffers[0] || !m_buffers[1]) {
        Message(TextRecordTitle, CLoadStr(TextNoBuffersRecord));
        return false;
    }
    m_file.setFileName(m_path);
    m_dataBytes = 0;
    m_captured = 0;
    m_writeFailed = false;
    // The provisional header is written and flushed now, so a file that cannot be written is
    // reported before the device is opened.
    if (m_path.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || m_file.write(WaveHeader::Recording(0, false)) != WaveHeader::Size || !m_file.flush()) {
        m_file.close();
        Message(TextCreateTitle, QStringLiteral("%1 %2").arg(CLoadStr(TextCannotCreate), m_path));
        return false;
    }
    // The capture format comes from a default header, the same values Recording writes, so the
    // file describes what is captured.
    m_header = WaveHeader();
    AudioFormat format;
    format.sampleRate = int(m_header.samplesPerSecond);
    format.channels = m_header.channels;
    format.bitsPerSample = m_header.bitsPerSample;
    QString error;
    // On failure the header-only file remains; CNoteDlg::OnRecord deletes it.
    if (!m_input.Open(format, &error)) {
        m_file.close();
        Message(TextInputDeviceTitle, error.left(128));
        return false;
    }
    // The flag and the state are set before the thread starts, so the worker cannot see an old
    // stop request.
    m_stopRequest = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_state = State::Recording;
    }
    m_worker = std::thread([this] { RecordLoop(); });
    return true;
}

bool CSound::AppendRecorded(const char* data, qint64 size)
{
    // After one short write nothing more is written, so the data never has a gap in the middle.
    if (m_writeFailed)
        return false;
    const qint64 n = m_file.write(data, size);
    if (n > 0)
        m_dataBytes += n;
    if (n != size) {
        // A full disk: what was written stays and the header will say so.
        m_writeFailed = true;
        return false;
    }
    return true;
}

// Fills the two buffers in turn and writes each when full. If the device fails, the loop ends but
// the state stays Recording; the next Stop then joins the thread and completes the file.
void CSound::RecordLoop()
{
    int current = 0;
    qint64 fill = 0;
    for (;;) {
        const qint64 n = m_input.Read(m_buffers[current].get() + fill, BufferSize - fill);
        if (n < 0 && !m_stopRequest)
            PostMessageFromWorker(TextRecordFailedTitle, TextRecordFailed, m_input.LastError().left(128));
        if (n <= 0)
            break; // stopped, or the device failed
        fill += n;
        // Counts what the device delivered, while m_dataBytes counts what reached the file; the
        // two differ after a failed write.
        m_captured += n;
        if (fill == BufferSize) {
            AppendRecorded(m_buffers[current].get(), fill);
            current ^= 1;
            fill = 0;
        }
    }
    // The buffer that was filling comes back with what it holds.
    if (fill > 0)
        AppendRecorded(m_buffers[current].get(), fill);
}

// Called by Stop after the join, so no other thread is using the file.
void CSound::FinishRecording()
{
    m_input.Close();
    m_file.flush();
    // A short write may have left part of a buffer: the file ends where the
    // counted data end, so header and length always agree.
    m_file.resize(WaveHeader::Size + m_dataBytes);
    // Overwrites the provisional header at the start of the file, now with the real sizes.
    if (m_file.seek(0))
        m_file.write(WaveHeader::Recording(quint32(m_dataBytes), true));
    m_file.close();
    m_filePresent = true;
}

// Fills one buffer and records its size; a size of 0 tells PlayLoop to end. If 10 bytes are wanted
// and 6 arrive, those 6 are played and m_playLeft becomes 0, so the next call reads nothing.
qint64 CSound::ReadChunk(int buffer)
{
    const qint64 want = qMin(BufferSize, m_playLeft);
    const qint64 n = want > 0 ? m_file.read(m_buffers[buffer].get(), want) : 0;
    m_filled[buffer] = qMax<qint64>(0, n);
    m_playLeft -= m_filled[buffer];
    if (m_filled[buffer] > 0) {
        std::lock_guard<std::mutex> g(m_lock);
        m_queued.append(m_filled[buffer]);
    }
    if (n < want)
        m_playLeft = 0;
    return m_filled[buffer];
}

bool CSound::Play()
{
    if (IsPlaying())
        return true;
    // Also ends a recording, whose header is then complete before it is read below.
    Stop();
    if (!m_buffers[0] || !m_buffers[1]) {
        Message(TextPlayTitle, CLoadStr(TextNoBuffersPlay));
        return false;
    }
    // Shared by each refusal of the file, so it is closed and the message shown in the same way.
    const auto refuse = [this] {
        m_file.close();
        Message(TextOpenTitle, QStringLiteral("%1 %2").arg(CLoadStr(TextCannotPlay), m_path));
        return false;
    };
    m_file.setFileName(m_path);
    if (m_path.isEmpty() || !m_file.open(QIODevice::ReadOnly))
        return refuse();
    WaveHeader header;
    if (!WaveHeader::Parse(m_file.read(WaveHeader::Size), &header) || !header.IsPlayable())
        return refuse();
    // The data size is believed only as far as the file goes; a recording
    // that never got its sizes (0) plays to the end of the file.
    const qint64 inFile = m_file.size() - WaveHeader::Size;
    // With 3000 bytes after the header, a stated size of 5000 plays 3000 and a stated size of 2000
    // plays 2000.
    m_playLeft = (header.dataSize > 0 && header.dataSize <= inFile) ? qint64(header.dataSize) : inFile;
    m_header = header;

    AudioFormat format;
    format.sampleRate = int(header.samplesPerSecond);
    format.channels = header.channels;
    format.bitsPerSample = header.bitsPerSample;
    QString error;
    if (!m_output.Open(format, &error)) {
        m_file.close();
        Message(TextOutputDeviceTitle, error.left(128));
        return false;
    }
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_queued.clear();
    }
    // Both buffers are filled before the thread starts, in the order PlayLoop uses them; from then
    // on only the worker reads the file.
    ReadChunk(0);
    ReadChunk(1);
    m_stopRequest = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_state = State::Playing;
    }
    m_worker = std::thread([this] { PlayLoop(); });
    return true;
}

// With chunks A, B and C: A plays from buffer 0, which is refilled with C; B plays from buffer 1,
// whose refill finds nothing; C plays from buffer 0, and the empty buffer 1 ends the loop.
void CSound::PlayLoop()
{
    int current = 0;
    bool ok = true;
    while (m_filled[current] > 0) {
        if (!m_output.Write(m_buffers[current].get(), m_filled[current])) {
            ok = false;
            break;
        }
        if (m_stopRequest)
            break;
        // The other buffer plays while this one is refilled.
        ReadChunk(current);
        current ^= 1;
    }
    // Lets the queued sound finish; skipped after a failure or a stop request.
    if (ok && !m_stopRequest)
        ok = m_output.Drain();
    if (!ok && !m_stopRequest)
        PostMessageFromWorker(TextPlayFailedTitle, TextPlayFailed, m_output.LastError().left(128));
    // Device and file are closed before the state turns Idle, so whoever WaitForEnd wakes finds
    // both released.
    m_output.Close();
    m_file.close();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_state = State::Idle;
    }
    m_ended.notify_all();
}

// Works in any state, including after a worker has ended by itself. It must not run on the worker,
// which cannot join itself.
void CSound::Stop()
{
    State state;
    {
        // The state is copied and the lock released before joining: the worker takes the same
        // lock, and holding it here would block both for good.
        std::lock_guard<std::mutex> g(m_lock);
        state = m_state;
    }
    // Set before the interrupt, so the worker takes the broken-off call as a stop and posts no
    // failure message.
    m_stopRequest = true;
    if (state == State::Recording) {
        m_input.Interrupt();
        // Every returned buffer is written before the header is completed.
        JoinWorker();
        FinishRecording();
    } else if (state == State::Playing) {
        m_output.Interrupt();
    }
    // Joins a playing or already finished worker; after a recording it finds nothing left to join.
    JoinWorker();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_state = State::Idle;
    }
    m_ended.notify_all();
    // Cleared only after the join, when no worker is left that could miss the request.
    m_stopRequest = false;
}
