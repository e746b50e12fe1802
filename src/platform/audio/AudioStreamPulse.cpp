/*
 * Plays or records PCM through PulseAudio's threaded main loop. The library's callbacks run on the
 * loop's own thread and do little but wake waiters; the calling thread does the work under the
 * loop's lock. Open connects a context and then a stream, waiting for each to become ready, after
 * which Read, Write and Drain wait on the same lock for data, room or the end of playback.
 * Interrupt sets a flag under that lock and wakes them. A separate mutex keeps the loop from being
 * freed under Interrupt; where both are held, the mutex is taken first.
 */
#include "platform/audio/AudioStream.h"

#include <QByteArray>
#include <QCoreApplication>
#include <mutex>
#include <pulse/pulseaudio.h>

struct AudioStream::Impl
{
    Direction direction;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Recorded bytes taken from the server but not yet read by the caller.
    QByteArray pending;
    bool interrupted = false; // under the loop's lock
    bool drained = false;
    QString lastError;
    // Interrupt may come from another thread while the owner closes.
    mutable std::mutex guard;

    // One signal serves all events, since each waiter checks its own condition again after waking.
    // The 0 means the signalling thread does not wait for the woken one.
    static void Wake(void* self) { pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0); }
    static void ContextState(pa_context*, void* self) { Wake(self); }
    static void StreamState(pa_stream*, void* self) { Wake(self); }
    static void StreamData(pa_stream*, size_t, void* self) { Wake(self); }
    static void Drained(pa_stream*, int, void* self)
    {
        // Runs with the loop's lock held, the same lock under which Drain reads the flag.
        static_cast<Impl*>(self)->drained = true;
        Wake(self);
    }

    // Serves stream failures too, because PulseAudio keeps a stream's error on its context.
    QString ContextError() const
    {
        return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
    }

    bool StreamGood() const { return stream && pa_stream_get_state(stream) == PA_STREAM_READY; }

    // Takes down whatever exists, so it also suits a half-opened stream. The caller holds guard
    // but not the loop's lock. Callbacks are removed before disconnecting, so that no state change
    // reaches them during teardown.
    void Teardown()
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        // Stopping waits for the loop's thread to end, and that thread needs the lock, so the
        // unlock must come first.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        // Otherwise the next recording would begin with bytes left from this one.
        pending.clear();
    }
};

namespace {

bool SampleFormat(int bits, pa_sample_format_t* out)
{
    switch (bits) {
    case 8: *out = PA_SAMPLE_U8; return true;
    case 16: *out = PA_SAMPLE_S16LE; return true;
    case 24: *out = PA_SAMPLE_S24LE; return true;
    case 32: *out = PA_SAMPLE_S32LE; return true;
    default: return false;
    }
}

} // namespace

AudioStream::AudioStream(Direction direction) : d(std::make_unique<Impl>())
{
    d->direction = direction;
}

AudioStream::~AudioStream()
{
    Close();
}

bool AudioStream::Open(const AudioFormat& format, QString* error)
{
    Close();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        std::lock_guard<std::mutex> g(d->guard);
        d->Teardown();
        return false;
    };
    pa_sample_spec sample;
    if (!SampleFormat(format.bitsPerSample, &sample.format))
        return fail(QString::fromUtf8(pa_strerror(PA_ERR_NOTSUPPORTED)));
    sample.rate = uint32_t(format.sampleRate);
    sample.channels = uint8_t(format.channels);
    // The library refuses, for instance, a rate or channel count of zero before any connection is
    // tried.
    if (!pa_sample_spec_valid(&sample))
        return fail(QString::fromUtf8(pa_strerror(PA_ERR_NOTSUPPORTED)));

    {
        std::lock_guard<std::mutex> g(d->guard);
        // An interrupt stays in force until the next Open clears it here.
        d->interrupted = false;
        d->drained = false;
        d->lastError.clear();
        d->loop = pa_threaded_mainloop_new();
        if (!d->loop)
            return fail(QString::fromUtf8(pa_strerror(PA_ERR_INTERNAL)));
    }
    const QByteArray appName = QCoreApplication::applicationName().toUtf8();
    d->context = pa_context_new(pa_threaded_mainloop_get_api(d->loop), appName.isEmpty() ? "voice notes" : appName.constData());
    if (!d->context)
        return fail(QString::fromUtf8(pa_strerror(PA_ERR_INTERNAL)));
    pa_context_set_state_callback(d->context, &Impl::ContextState, d.get());
    // Never start a sound server on our own: a device without one has no sound.
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(d->ContextError());
    // Until this call no loop thread runs, so the context is set up without the lock. Afterwards
    // it is used only under it.
    if (pa_threaded_mainloop_start(d->loop) < 0)
        return fail(QString::fromUtf8(pa_strerror(PA_ERR_INTERNAL)));

    pa_threaded_mainloop_lock(d->loop);
    // Waiting releases the lock so that callbacks can run, and takes it again before returning.
    // The state is read anew each round, since a wake does not say what changed.
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(d->context);
        if (s == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(s)) {
            // The reason is read while the lock is held, then the lock is released before fail,
            // because Teardown stops the loop's thread.
            const QString why = d->ContextError();
            pa_threaded_mainloop_unlock(d->loop);
            return fail(why);
        }
        pa_threaded_mainloop_wait(d->loop);
    }
    d->stream = pa_stream_new(d->context, d->direction == Input ? "voice note recording" : "voice note playback", &sample, nullptr);
    if (!d->stream) {
        const QString why = d->ContextError();
        pa_threaded_mainloop_unlock(d->loop);
        return fail(why);
    }
    pa_stream_set_state_callback(d->stream, &Impl::StreamState, d.get());
    pa_buffer_attr attr;
    // In these fields uint32_t(-1) leaves the choice to the server.
    attr.maxlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // Small blocks, about a tenth of a second: a stop never waits long for
    // the device.
    const uint32_t tenth = uint32_t(pa_usec_to_bytes(100000, &sample));
    // At 11025 Hz, mono, 8 bits, tenth is 1102 bytes (1102.5 rounded down), so playback asks for a
    // queue of 2204.
    int rc;
    if (d->direction == Input) {
        // tlength matters only for playback and fragsize only for recording, so each branch leaves
        // the other at the default.
        attr.tlength = uint32_t(-1);
        attr.fragsize = tenth;
        pa_stream_set_read_callback(d->stream, &Impl::StreamData, d.get());
        rc = pa_stream_connect_record(d->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY);
    } else {
        attr.tlength = 2 * tenth;
        attr.fragsize = uint32_t(-1);
        pa_stream_set_write_callback(d->stream, &Impl::StreamData, d.get());
        rc = pa_stream_connect_playback(d->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
    }
    if (rc < 0) {
        const QString why = d->ContextError();
        pa_threaded_mainloop_unlock(d->loop);
        return fail(why);
    }
    // A successful connect call only sends the request; the server's acceptance or refusal arrives
    // as a state change.
    for (;;) {
        const pa_stream_state_t s = pa_stream_get_state(d->stream);
        if (s == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(s)) {
            const QString why = d->ContextError();
            pa_threaded_mainloop_unlock(d->loop);
            return fail(why);
        }
        pa_threaded_mainloop_wait(d->loop);
    }
    pa_threaded_mainloop_unlock(d->loop);
    return true;
}

// Tells whether a stream exists, not whether it still works: one that failed while running counts
// as open until Close.
bool AudioStream::IsOpen() const
{
    std::lock_guard<std::mutex> g(d->guard);
    return d->loop && d->stream;
}

// Read, Write and Drain use the loop without guard, so a worker must have returned from them
// before this is called. A second Close finds no loop and does nothing.
void AudioStream::Close()
{
    std::lock_guard<std::mutex> g(d->guard);
    d->Teardown();
}

qint64 AudioStream::Read(char* data, qint64 max)
{
    if (!d->loop || d->direction != Input || max <= 0)
        return -1;
    pa_threaded_mainloop_lock(d->loop);
    qint64 got = 0;
    while (got == 0) {
        // Pending bytes go out before the interrupt flag is looked at, so what was taken from the
        // server is not lost. With 1102 bytes recorded and max 1000, this call returns 1000 and
        // the next one the remaining 102.
        if (!d->pending.isEmpty()) {
            got = qMin<qint64>(max, d->pending.size());
            memcpy(data, d->pending.constData(), size_t(got));
            d->pending.remove(0, got);
            break;
        }
        if (d->interrupted)
            break;
        if (!d->StreamGood()) {
            d->lastError = d->ContextError();
            got = -1;
            break;
        }
        const void* bytes = nullptr;
        size_t size = 0;
        if (pa_stream_peek(d->stream, &bytes, &size) < 0) {
            d->lastError = d->ContextError();
            got = -1;
            break;
        }
        // Nothing recorded yet. There is no fragment to drop, so the loop waits for the read
        // callback.
        if (size == 0) {
            pa_threaded_mainloop_wait(d->loop);
            continue;
        }
        // A hole (no bytes but a size) is dropped: nothing was recorded there.
        if (bytes)
            d->pending.append(static_cast<const char*>(bytes), qsizetype(size));
        // Peek does not advance; without the drop the next peek would give the same fragment
        // again. A hole must be dropped as well.
        pa_stream_drop(d->stream);
    }
    pa_threaded_mainloop_unlock(d->loop);
    return got;
}

// True means that all bytes are queued, not that they have been played; Drain waits for that. A
// size of 0 on an open output stream succeeds at once.
bool AudioStream::Write(const char* data, qint64 size)
{
    if (!d->loop || d->direction != Output)
        return false;
    pa_threaded_mainloop_lock(d->loop);
    bool ok = true;
    while (size > 0) {
        if (d->interrupted) {
            ok = false;
            break;
        }
        if (!d->StreamGood()) {
            d->lastError = d->ContextError();
            ok = false;
            break;
        }
        const size_t room = pa_stream_writable_size(d->stream);
        // The library's failure value is also the largest size_t, so it must be caught before it
        // is used as room.
        if (room == size_t(-1)) {
            d->lastError = d->ContextError();
            ok = false;
            break;
        }
        if (room == 0) {
            pa_threaded_mainloop_wait(d->loop);
            continue;
        }
        // Writes only what fits and loops for the rest: 5000 bytes with 2204 free each time go out
        // as 2204, 2204 and 592.
        const size_t n = size_t(qMin<qint64>(size, qint64(room)));
        // With no free callback the library copies the data, so the caller may reuse its buffer
        // after the return.
        if (pa_stream_write(d->stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            d->lastError = d->ContextError();
            ok = false;
            break;
        }
        data += n;
        size -= qint64(n);
    }
    pa_threaded_mainloop_unlock(d->loop);
    return ok;
}

bool AudioStream::Drain()
{
    if (!d->loop || d->direction != Output)
        return false;
    pa_threaded_mainloop_lock(d->loop);
    bool ok = false;
    // Cleared under the lock, so that an earlier drain's result is not taken for this one's.
    d->drained = false;
    pa_operation* op = d->StreamGood() ? pa_stream_drain(d->stream, &Impl::Drained, d.get()) : nullptr;
    if (op) {
        while (!d->drained && !d->interrupted && d->StreamGood())
            pa_threaded_mainloop_wait(d->loop);
        ok = d->drained;
        // Cancelling keeps the abandoned drain's callback from firing later and setting the flag
        // for another call.
        if (!ok)
            pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    // An interrupt is not a failure and leaves the last error as it was.
    if (!ok && !d->interrupted)
        d->lastError = d->ContextError();
    pa_threaded_mainloop_unlock(d->loop);
    return ok;
}

void AudioStream::Interrupt()
{
    // Held to the end, so that Close on another thread cannot free the loop between the test and
    // the lock.
    std::lock_guard<std::mutex> g(d->guard);
    if (!d->loop)
        return;
    pa_threaded_mainloop_lock(d->loop);
    d->interrupted = true;
    pa_threaded_mainloop_signal(d->loop, 0);
    pa_threaded_mainloop_unlock(d->loop);
}

QString AudioStream::LastError() const
{
    // Survives Close and is cleared by the next Open. Failures of Open itself go to its error
    // argument, not here.
    return d->lastError;
}
