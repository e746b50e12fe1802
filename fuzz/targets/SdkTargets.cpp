// The receiver SDK's wire: the frame reader over a byte stream, the binary
// and text forms of the payload trees, and the list-result decoders.
#include "FuzzTargets.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/CCrc16.h"
#include "gnss/sdk/ITransmit.h"
#include "gnss/sdk/BDecoderC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BElementC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/BEncoderC.h"
#include "gnss/sdk/CEBMLDecoder.h"
#include "gnss/sdk/CEBMLEncoder.h"
#include "gnss/sdk/Decoders.h"
#include "gnss/sdk/IOBuffer.h"
#include "gnss/sdk/ListResults.h"
#include "gnss/sdk/MPIMessage.h"
#include "gnss/sdk/Api.h"
#include "gnss/sdk/MPIApiCallbacks.h"
#include "gnss/sdk/ObservableNames.h"

namespace qvfuzz {

namespace {

template <class Encoder>
std::string encode(const BElementC* tree)
{
    Encoder enc;
    enc.EncodeElement(tree);
    return enc.GetString();
}

// A tree that was read must survive both forms: written, read again and
// written once more it gives the same bytes. Anything else is a codec fault.
void checkBothForms(const BElementC* tree)
{
    const std::string text = encode<BEncoderC>(tree);
    const std::string binary = encode<CEBMLEncoder>(tree);
    BDecoderC textDecoder;
    CEBMLDecoder binaryDecoder;
    const std::unique_ptr<BElementC> fromText(textDecoder.Decode(text, 0));
    const std::unique_ptr<BElementC> fromBinary(binaryDecoder.Decode(binary, 0));
    if (!fromText || !fromBinary || textDecoder.Position() != text.size() ||
        binaryDecoder.Position() != binary.size() || encode<BEncoderC>(fromText.get()) != text ||
        encode<CEBMLEncoder>(fromBinary.get()) != binary)
        std::abort();
}

// A reply whose "result" entry is the tree read from the input (or the
// input as a string when it reads as none).
std::unique_ptr<PRV7SDK::MPI::MPIMessage> replyOf(const std::uint8_t* data, std::size_t size, const BListC*& result,
                                                  bool notification = false)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CEBMLDecoder dec;
    BElementC* tree = dec.Decode(input, 0);
    BDictionaryC reply(nullptr);
    reply.SetString("type", notification ? "rpc-callback" : "rpc-result");
    if (notification)
        reply.SetString("function", "obsPosition");
    const char* key = notification ? "arguments" : "result";
    if (tree)
        reply.Set(key, tree);
    else
        reply.SetString(key, input);
    auto m = std::make_unique<PRV7SDK::MPI::MPIMessage>();
    // A tree at the nesting limit is refused one level further down.
    if (!m->DecodePayload(encode<CEBMLEncoder>(&reply)))
        return nullptr;
    result = notification ? m->GetArguments() : m->GetResult();
    return m;
}

// Whether the list starts with an integer atom, the only code a decoder takes.
bool startsWithCode(const BListC* list)
{
    const auto* a = list && list->Size() ? dynamic_cast<const BAtomC*>(list->Elements()[0]) : nullptr;
    return a && a->GetKind() == BAtomC::KIND_INT;
}

} // namespace

int SdkBinary(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CEBMLDecoder dec;
    const std::unique_ptr<BElementC> tree(dec.Decode(input, 0));
    if (tree) {
        checkBothForms(tree.get());
        if (dec.Remaining().size() != size - dec.Position())
            std::abort();
    } else if (dec.Position() != 0) {
        std::abort();
    }
    return 0;
}

int SdkBencode(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    BDecoderC dec;
    const std::unique_ptr<BElementC> tree(dec.Decode(input, 0));
    if (tree)
        checkBothForms(tree.get());
    else if (dec.Position() != 0)
        std::abort();
    return 0;
}

// The receive path as the messager runs it: the input arrives in pieces
// whose size the first byte chooses, and bytes that do not fit empty the
// buffer with a parser reset.
int SdkFrames(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0] % 64) + 1;
    auto buffer = PRV7SDK::IOBuffer::Create();
    buffer->Allocate(1024);
    PRV7SDK::MPI::MPIMessage m;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        if (!buffer->Append(data + at, std::int32_t(n))) {
            buffer->Allocate(1024);
            m.ResetParser();
            continue;
        }
        std::int32_t end = -1;
        while (m.ParseFrame(buffer->data, buffer->fill, end)) {
            if (end < 12 || end >= buffer->fill || !m.GetDictionary())
                std::abort();
            const auto copy = m.Clone();
            if (copy->GetType() != m.GetType() || copy->GetProcedure() != m.GetProcedure())
                std::abort();
            if (m.GetType() == PRV7SDK::MPI::MESSAGE_NONE && m.GetProcedure() != 0)
                std::abort();
            m.GetResult();
            m.GetArguments();
            buffer->Consume(end + 1);
        }
    }
    return 0;
}

int SdkSatelliteView(const std::uint8_t* data, std::size_t size)
{
    const BListC* result = nullptr;
    const auto reply = replyOf(data, size, result);
    if (!reply)
        return 0;
    std::vector<PRV7SDK::MPI::SatelliteViewRecord> records(3);
    std::int32_t code = -3;
    const bool ok = PRV7SDK::MPI::UnpackSatelliteView(*reply, records, code);
    if (startsWithCode(result)) {
        if (records.size() != result->Size() - 1 || ok != (code == 0))
            std::abort();
    } else if (ok || code != -3 || records.size() != 3) {
        std::abort();
    }
    return 0;
}

int SdkMountpoints(const std::uint8_t* data, std::size_t size)
{
    const BListC* result = nullptr;
    const auto reply = replyOf(data, size, result);
    if (!reply)
        return 0;
    std::vector<std::string> names = {"preset"};
    std::int32_t code = -3;
    const bool ok = PRV7SDK::MPI::UnpackNTRIPMountpointList(*reply, names, code);
    if (ok && (!startsWithCode(result) || code != 0 || names.size() != result->Size() - 1))
        std::abort();
    if (!startsWithCode(result) && (ok || code != -3))
        std::abort();
    return 0;
}

// Every result and callback decoder over one list. A decoder that succeeds
// had a code 0; without an integer code first nothing overwrites the preset
// but the two decoders whose shapes say otherwise.
int SdkDecoders(const std::uint8_t* data, std::size_t size)
{
    using namespace PRV7SDK::MPI;
    const BListC* result = nullptr;
    const auto reply = replyOf(data, size, result);
    if (reply) {
        std::int32_t i[6] = {};
        bool b[6] = {};
        double d[3] = {};
        std::string s[2];
        BatteryDetailsRecord battery;
        // The code by reference: read after the decoder wrote it, whichever
        // argument the compiler evaluates first.
        auto check = [&](bool ok, const std::int32_t& code) {
            if (ok != (code == 0) || (!startsWithCode(result) && code != -3))
                std::abort();
        };
        std::int32_t c = -3;
        check(UnpackResultCode(*reply, c), c);
        c = -3, check(UnpackIntResult(*reply, &i[0], c), c);
        c = -3, check(UnpackBoolResult(*reply, &b[0], c), c);
        c = -3, check(UnpackStringResult(*reply, &s[0], c), c);
        c = -3;
        const bool compatibility = UnpackRadioCompatibilityGet(*reply, &i[0], c);
        if (compatibility && (i[0] < 0 || i[0] > 3))
            std::abort();
        c = -3, UnpackRadioType(*reply, &i[0], c);
        c = -3, UnpackModemConnectionTypeGet(*reply, &i[0], c);
        c = -3, check(UnpackBatteryPresence(*reply, &b[0], &b[1], c), c);
        c = -3, check(UnpackSatellitesUsedCount(*reply, &i[0], &i[1], &i[2], c), c);
        c = -3, check(UnpackDoubleTripleResult(*reply, &d[0], &d[1], &d[2], c), c);
        c = -3, check(UnpackNTRIPStatus(*reply, &b[0], &b[1], &b[2], &i[0], &b[3], c), c);
        c = -3, check(UnpackModemConnectionStatus(*reply, &i[0], &b[0], &b[1], &b[2], &b[3], &b[4], c), c);
        c = -3, check(UnpackAntennaTypeGet(*reply, &s[0], &d[0], c), c);
        c = -3, check(UnpackModemUsernamePasswordGet(*reply, &s[0], &s[1], c), c);
        c = -3, UnpackProtocolVersionCheck(*reply, &s[0], &b[0], c);
        c = -3;
        if (UnpackBatteryDetails(*reply, &battery, c) != (c == 0))
            std::abort();
    }
    const BListC* arguments = nullptr;
    const auto note = replyOf(data, size, arguments, true);
    if (note) {
        std::int32_t i[4] = {};
        bool b[5] = {};
        double d[6] = {};
        std::int8_t t[2] = {};
        std::string s[2];
        DiagnosticsList diagnostics;
        ExtendedPositionRecord position;
        UnpackExtendedPosition(*note, position);
        if (arguments && arguments->Size() != 9 && position.gpsWeek != 0)
            std::abort();
        UnpackPositionSolution(*note, i[0], d[0], i[1], d[1], d[2], d[3]);
        UnpackIntTriple(*note, i[0], i[1], i[2]);
        UnpackSatellitesTracked(*note, i[0], i[1], i[2], i[3]);
        UnpackDoubleTriple(*note, d[0], d[1], d[2]);
        UnpackSingleInt(*note, i[0]);
        UnpackSingleDouble(*note, d[0]);
        UnpackIntPair(*note, i[0], i[1]);
        UnpackBoolPair(*note, b[0], b[1]);
        UnpackRadioCommandCompletion(*note, i[0], i[1]);
        UnpackBatteryConnection(*note, i[0], b[0]);
        UnpackPowerButton(*note, b[0], d[0]);
        UnpackInclinometer(*note, b[0], d[0], d[1]);
        UnpackNTripStatusCallback(*note, b[0], b[1], b[2], i[0], b[3]);
        UnpackInternalTemperatures(*note, t[0], t[1], b[0]);
        UnpackSingleBool(*note, b[0]);
        UnpackCorrectionReceived(*note, i[0]);
        i[0] = 0;
        UnpackBaseStatus(*note, i[0]);
        if (i[0] < 0 || i[0] > 9)
            std::abort();
        UnpackEnumValue(*note, i[0]);
        UnpackStorageStatus(*note, i[0], i[1], s[0], i[2]);
        UnpackUpgradeStatus(*note, i[0], s[0], i[1]);
        UnpackBluetoothConnection(*note, b[0], s[0], s[1]);
        TrafoProjectionStdRecord std_;
        TrafoProjectionLccRecord lcc;
        TrafoProjectionOmRecord om;
        TrafoResidualEllipsRecord ellips;
        TrafoResidualPlaneRecord plane;
        TrafoHelmmoloRecord helmmolo;
        TrafoMolobadeRecord molobade;
        UnpackTrafoProjectionStd(*note, std_);
        UnpackTrafoProjectionLcc(*note, lcc);
        UnpackTrafoProjectionOm(*note, om);
        UnpackTrafoResidualEllips(*note, ellips);
        UnpackTrafoResidualPlane(*note, plane);
        UnpackTrafoHelmmolo(*note, helmmolo);
        UnpackTrafoMolobade(*note, molobade);
        if (helmmolo.name1[31] != '\0' || molobade.name2[31] != '\0')
            std::abort();
        UnpackDiagnostics(*note, diagnostics);
    }
    return 0;
}

namespace {

// Subscribed to everything; a value out of its range reaching a callback,
// or a name left unterminated, is a dispatcher fault.
class CheckingCallbacks : public PRV7SDK::MPIApiCallbacks
{
public:
    explicit CheckingCallbacks(PRV7SDK::Api* api) : MPIApiCallbacks(api) { EnableCallback(kAll, true); }

    static void within(int value, int low, int high)
    {
        if (value < low || value > high)
            std::abort();
    }
    void SatellitesTrackedCallback(int a, int b, int, int) override { within(a, 0, 2), within(b, 0, 2); }
    void CorrectionReceivedCallback(int a) override { within(a, 0, 2); }
    // 0 when nothing was read, else the received status plus one.
    void BaseStatusCallback(int a) override { within(a, 0, 9); }
    void StorageStatusCallback(int, int state, const std::string&, int) override { within(state, 0, 35); }
    void UpgradeStatusCallback(int state, const std::string&, int) override { within(state, 0, 9); }
    void RadioCommandCompletionCallback(std::int32_t, PRV7SDK::MPI::Radio::RadioOperationResult r) override
    {
        within(r, 0, 3);
    }
    void ModemServiceCallback(int a) override { within(a, 0, 8); }
    void ExternalRadioTypeCallback(int a) override { within(a, 0, 8); }
    void TrafoHelmmoloCallback(PRV7SDK::MPI::TrafoHelmmoloRecord* r) override { names(*r); }
    void TrafoMolobadeCallback(PRV7SDK::MPI::TrafoMolobadeRecord* r) override { names(*r); }
    void BatteryChargeCallback() override { std::abort(); }

private:
    static void names(const PRV7SDK::MPI::TrafoHelmmoloRecord& r)
    {
        if (r.name1[31] != '\0' || r.name2[31] != '\0')
            std::abort();
    }
};

} // namespace

// A notification: the first byte picks the observable (every name of the
// table and one outside it), the rest is its argument list in the binary
// form, or a text when it is none.
int SdkDispatch(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [name, number] : PRV7SDK::CallbackNumbers())
            all.push_back(name);
        all.push_back("obsNoSuchObservable");
        return all;
    }();
    static PRV7SDK::Api api(nullptr);
    static CheckingCallbacks callbacks(&api);
    api.SetCallbacks(&callbacks);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    CEBMLDecoder dec;
    BElementC* tree = dec.Decode(input, 0);
    BDictionaryC note(nullptr);
    note.SetString("type", "rpc-callback");
    note.SetString("function", names[data[0] % names.size()]);
    if (tree)
        note.Set("arguments", tree);
    else
        note.SetString("arguments", input);
    boost::shared_ptr<PRV7SDK::MPI::MPIMessage> message(new PRV7SDK::MPI::MPIMessage);
    if (message->DecodePayload(encode<CEBMLEncoder>(&note)))
        api.DispatchCallback(message);
    return 0;
}

namespace {

// The receiver side of a call: each transmission is answered, before the
// caller starts to wait, with the input's pieces up to the next break.
class AnsweringLink : public PRV7SDK::ITransmit
{
public:
    AnsweringLink(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    PRV7SDK::Api* api = nullptr;

    void Transmit(const std::string& frame) override
    {
        const std::uint8_t sequence = frame.size() > 5 ? std::uint8_t(frame[5]) : 0;
        while (m_at + 3 <= m_size) {
            const std::uint8_t mode = m_data[m_at];
            std::size_t n = std::size_t(m_data[m_at + 1]) | std::size_t(m_data[m_at + 2]) << 8;
            m_at += 3;
            n = std::min(n, m_size - m_at);
            const std::string piece(reinterpret_cast<const char*>(m_data + m_at), n);
            m_at += n;
            switch (mode & 7) {
            case 1: api->ReceiveBytes(framed(3, sequence, reply(piece, mode & 8), false)); break;
            case 2: api->ReceiveBytes(framed(3, std::uint8_t(sequence + 1 + (mode >> 4)), reply(piece, mode & 8), false)); break;
            case 3: api->ReceiveBytes(framed(3, sequence, reply(piece, mode & 8), true)); break;
            case 4: api->ReceiveBytes(framed(std::uint8_t(1 + (mode >> 3) % 3), sequence, piece, false)); break;
            case 5: return; // the rest answers the next transmission
            default: api->ReceiveBytes(piece); break;
            }
        }
    }

private:
    // A result (or error) dictionary around the tree the bytes read as, or
    // around them as a string.
    static std::string reply(const std::string& bytes, bool error)
    {
        CEBMLDecoder dec;
        BElementC* tree = dec.Decode(bytes, 0);
        BDictionaryC d(nullptr);
        d.SetString("type", error ? "rpc-error" : "rpc-result");
        if (tree)
            d.Set("result", tree);
        else
            d.SetString("result", bytes);
        return encode<CEBMLEncoder>(&d);
    }
    static std::string framed(std::uint8_t kind, std::uint8_t sequence, const std::string& payload, bool spoil)
    {
        if (payload.empty() || payload.size() > 65535)
            return payload;
        std::string f = {char(0x09), char(0x17), char(kind), 0, 0, char(sequence), 0};
        f.push_back(char(payload.size() >> 8));
        f.push_back(char(payload.size() & 0xFF));
        CCrc16 crc;
        crc.Reset();
        crc.UpdateString(f);
        crc.Finish();
        f.push_back(char(crc.Value() >> 8));
        f.push_back(char(crc.Value() & 0xFF));
        crc.Reset();
        crc.UpdateString(payload);
        crc.Finish();
        const std::uint16_t check = spoil ? std::uint16_t(crc.Value() ^ 0x5A5A) : crc.Value();
        f += payload;
        f.push_back(char(check >> 8));
        f.push_back(char(check & 0xFF));
        return f;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The first byte picks the call; the rest answers it.
int AnswerCall(const std::uint8_t* data, std::size_t size, void (*const* calls)(PRV7SDK::Api&), std::size_t count)
{
    AnsweringLink link(data + 1, size - 1);
    PRV7SDK::Api api(&link);
    link.api = &api;
    // Whatever was not answered before the wait is not waited for.
    api.SetCallTimeoutForTests(0);
    calls[data[0] % count](api);
    return 0;
}

} // namespace

// A call under way: the first byte picks the call, then pieces of a mode
// byte, a two-byte length and their bytes: raw stream bytes, a reply framed
// for the waiting request, one for another request, one spoilt on the way,
// a frame of any kind around the bytes as they stand, or a break that
// leaves the rest for the next transmission.
int SdkSendAndWait(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using Call = void (*)(PRV7SDK::Api&);
    static const Call calls[] = {
        [](PRV7SDK::Api& a) { a.Ping(); },
        [](PRV7SDK::Api& a) {
            std::string v;
            bool ok = false;
            a.ProtocolVersionCheck("1.0", &v, &ok);
        },
        [](PRV7SDK::Api& a) {
            std::string v;
            a.SoftwareVersion(1, &v);
        },
        [](PRV7SDK::Api& a) {
            std::string t;
            double v = 0;
            a.AntennaTypeGet(&t, &v);
        },
        [](PRV7SDK::Api& a) {
            double x = 0, y = 0, z = 0;
            a.GNSSDOP(&x, &y, &z);
        },
        [](PRV7SDK::Api& a) {
            std::vector<PRV7SDK::MPI::SatelliteViewRecord> sats;
            a.SatelliteView(&sats);
        },
        [](PRV7SDK::Api& a) {
            double lat = 0, lon = 0, h = 0;
            a.GNSSReferenceCoordinateLLH(&lat, &lon, &h);
        },
        [](PRV7SDK::Api& a) {
            int op = 0;
            a.RadioChannelSet(3, &op);
        },
        [](PRV7SDK::Api& a) {
            bool b1 = false, b2 = false, b3 = false, b5 = false;
            int state = 0;
            a.NTRIPStatus(&b1, &b2, &b3, &state, &b5);
        },
        [](PRV7SDK::Api& a) {
            std::vector<std::string> mounts;
            a.NTRIPMountpointList(&mounts);
        },
        [](PRV7SDK::Api& a) {
            std::string user, password;
            a.ModemUsernamePasswordGet(&user, &password);
        },
        [](PRV7SDK::Api& a) {
            PRV7SDK::MPI::BatteryDetailsRecord details{};
            a.BatteryDetails(1, &details);
        },
        [](PRV7SDK::Api& a) { a.ObservableEnable("obsPosition", true); },
    };
    return AnswerCall(data, size, calls, std::size(calls));
}

// A getter of one value.
template <auto Getter, class T>
void getOne(PRV7SDK::Api& a)
{
    T value{};
    (a.*Getter)(&value);
}

// The getters the driver reads the receiver's radio, modem and other state
// through, answered as the calls above are.
int SdkGetters(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using Api = PRV7SDK::Api;
    using Call = void (*)(Api&);
    static const Call calls[] = {
        getOne<&Api::RadioPowerGet, bool>,
        getOne<&Api::RadioType, int>,
        getOne<&Api::RadioChannelGet, int>,
        getOne<&Api::RadioFrequencyGet, int>,
        getOne<&Api::RadioBandwidthGet, int>,
        getOne<&Api::RadioTxPowerGet, int>,
        getOne<&Api::RadioCompatibilityGet, int>,
        getOne<&Api::ModemPowerGet, bool>,
        getOne<&Api::ModemSimPresent, bool>,
        getOne<&Api::ModemAPNGet, std::string>,
        getOne<&Api::ModemConnectionTypeGet, int>,
        [](Api& a) {
            int state = 0;
            bool b[5] = {};
            a.ModemConnectionStatus(&state, &b[0], &b[1], &b[2], &b[3], &b[4]);
        },
        [](Api& a) {
            std::string v;
            a.HardwareVersion(1, &v);
        },
        getOne<&Api::GPSExternalAntenna, bool>,
        [](Api& a) {
            int x = 0, y = 0, z = 0;
            a.SatellitesUsedCount(&x, &y, &z);
        },
        getOne<&Api::RoverReferenceFormatGet, std::string>,
        getOne<&Api::DetectedReferenceFormat, std::string>,
        getOne<&Api::GNSSReferenceID, int>,
        [](Api& a) {
            bool first = false, second = false;
            a.BatteryPresence(&first, &second);
        },
    };
    return AnswerCall(data, size, calls, std::size(calls));
}

} // namespace qvfuzz
