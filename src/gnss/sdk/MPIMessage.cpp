#include "gnss/sdk/MPIMessage.h"

#include <atomic>
#include <memory>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/CEBMLDecoder.h"
#include "gnss/sdk/CEBMLEncoder.h"
#include "gnss/sdk/ObservableNames.h"

namespace PRV7SDK::MPI {

namespace {

std::atomic<std::uint8_t> g_sequence{0};

struct TypeName
{
    std::int32_t code;
    const char* text;
};

constexpr TypeName kTypes[] = {
    {RPC_REQUEST, "rpc-request"},
    {RPC_CALLBACK_ADD, "rpc-callback-add"},
    {RPC_CALLBACK_REMOVE, "rpc-callback-remove"},
    {RPC_CALLBACK, "rpc-callback"},
    {RPC_RESULT, "rpc-result"},
    {RPC_ERROR, "rpc-error"},
    {RPC_CALLBACK_ADD_RESULT, "rpc-callback-add-result"},
    {RPC_CALLBACK_REMOVE_RESULT, "rpc-callback-remove-result"},
};

// The string of a string atom stored under the key; null for anything else.
const std::string* stringEntry(const BDictionaryC* dictionary, const char* key)
{
    const auto* atom = dictionary ? dynamic_cast<const BAtomC*>(dictionary->Get(key)) : nullptr;
    if (!atom || atom->GetKind() != BAtomC::KIND_STRING)
        return nullptr;
    return &atom->StringValue();
}

BListC* listEntry(const BDictionaryC* dictionary, const char* key)
{
    return dictionary ? dynamic_cast<BListC*>(dictionary->Get(key)) : nullptr;
}

} // namespace

MPIMessage::MPIMessage()
{
    m_crc.Reset();
}

MPIMessage::~MPIMessage() = default;

void MPIMessage::BuildRequest(BListC* arguments)
{
    m_dictionary.reset(new BDictionaryC(nullptr));
    m_dictionary->SetString("type", "rpc-request");
    m_dictionary->SetString("function", FunctionName(m_procedure));
    m_dictionary->Set("arguments", arguments ? arguments : new BListC(nullptr));
    m_kind = 2;
}

void MPIMessage::BuildCallbackRequest(const std::string& observable, bool add)
{
    m_dictionary.reset(new BDictionaryC(nullptr));
    m_dictionary->SetString("type", add ? "rpc-callback-add" : "rpc-callback-remove");
    m_dictionary->SetString("function", observable);
    m_kind = 2;
}

void MPIMessage::request(std::int32_t procedure, BListC* arguments)
{
    m_procedure = procedure;
    m_type = RPC_REQUEST;
    BuildRequest(arguments);
}

void MPIMessage::AssignSequence()
{
    m_sequence = g_sequence.fetch_add(1);
}

bool MPIMessage::Encode()
{
    m_frame.clear();
    if (!m_dictionary)
        return false;
    CEBMLEncoder encoder;
    encoder.EncodeElement(m_dictionary.get());
    const std::string payload = encoder.GetString();
    // A longer payload would go out with a wrapped length that no reader
    // could frame.
    if (payload.empty() || payload.size() > std::size_t(kMaxPayload))
        return false;

    m_frame.reserve(payload.size() + 13);
    m_frame += {char(0x09), char(0x17), char(m_kind), 0, 0, char(m_sequence), 0};
    m_frame.push_back(char(payload.size() >> 8));
    m_frame.push_back(char(payload.size() & 0xFF));
    CCrc16 crc;
    crc.Reset();
    crc.UpdateString(m_frame);
    crc.Finish();
    m_frame.push_back(char(crc.Value() >> 8));
    m_frame.push_back(char(crc.Value() & 0xFF));

    crc.Reset();
    crc.UpdateString(payload);
    crc.Finish();
    m_frame += payload;
    m_frame.push_back(char(crc.Value() >> 8));
    m_frame.push_back(char(crc.Value() & 0xFF));
    return true;
}

void MPIMessage::GetFrame(const std::uint8_t*& bytes, std::int32_t& count) const
{
    bytes = reinterpret_cast<const std::uint8_t*>(m_frame.data());
    count = std::int32_t(m_frame.size());
}

bool MPIMessage::ParseFrame(const std::uint8_t* bytes, std::int32_t count, std::int32_t& frameEnd)
{
    if (!bytes)
        return false;
    // A byte that fails a state is not looked at again as a start byte: the
    // scan goes on with the next one.
    while (m_scan < count && !m_complete) {
        const std::uint8_t b = bytes[m_scan];
        switch (m_state) {
        case 1:
            if (b == 0x09) {
                m_crc.Reset();
                m_crc.Update(&b, 1);
                m_haveFrameSequence = false;
                m_state = 2;
            }
            break;
        case 2:
            if (b == 0x17) {
                m_crc.Update(&b, 1);
                m_state = 3;
            } else {
                m_state = 1;
            }
            break;
        case 3:
            if (b >= 1 && b <= 3) {
                m_crc.Update(&b, 1);
                m_kind = b;
                m_state = 4;
            } else {
                m_state = 1;
            }
            break;
        case 4:
        case 5:
        case 7:
            m_crc.Update(&b, 1);
            ++m_state;
            break;
        case 6:
            m_crc.Update(&b, 1);
            if (m_kind == 3) {
                m_frameSequence = b;
                m_haveFrameSequence = true;
            }
            m_state = 7;
            break;
        case 8:
            m_crc.Update(&b, 1);
            m_payloadLength = std::uint16_t(b << 8);
            m_payloadCount = 0;
            m_state = 9;
            break;
        case 9:
            m_crc.Update(&b, 1);
            m_crc.Finish();
            m_payloadLength = std::uint16_t(m_payloadLength + b);
            m_state = 10;
            break;
        case 10:
            m_received = std::uint16_t(b << 8);
            m_state = 11;
            break;
        case 11:
            m_received = std::uint16_t(m_received + b);
            // A header announcing no payload is a false start: no frame of
            // ours has one, and reading on would take the next frame's bytes
            // as its payload.
            if (m_received == m_crc.Value() && m_payloadLength > 0) {
                m_crc.Reset();
                m_payloadCount = 0;
                m_payload.clear();
                m_payload.reserve(m_payloadLength);
                m_state = 12;
            } else {
                m_state = 1;
            }
            break;
        case 12:
            m_payload.push_back(char(b));
            m_crc.Update(&b, 1);
            ++m_payloadCount;
            if (m_payloadCount == m_payloadLength) {
                m_crc.Finish();
                m_state = 13;
            }
            break;
        case 13:
            m_received = std::uint16_t(b << 8);
            m_state = 14;
            break;
        case 14:
            m_received = std::uint16_t(m_received + b);
            if (m_received == m_crc.Value()) {
                m_frameEnd = m_scan;
                m_complete = true;
                m_state = 15;
            } else {
                if (m_kind == 3 && m_haveFrameSequence) {
                    m_damaged = true;
                    m_damagedSequence = m_frameSequence;
                }
                m_payload.clear();
                m_state = 1;
            }
            break;
        default:
            m_state = 1;
            break;
        }
        ++m_scan;
    }
    if (m_state != 15)
        return false;

    frameEnd = m_frameEnd;
    m_frameSize = 13 + std::int32_t(m_payloadLength);
    if (m_haveFrameSequence)
        m_sequence = m_frameSequence;
    const std::string payload = std::move(m_payload);
    DecodePayload(payload);
    ResetParser();
    return true;
}

void MPIMessage::ResetParser()
{
    m_frameEnd = 0;
    m_scan = 0;
    m_received = 0;
    m_payloadLength = 0;
    m_payloadCount = 0;
    m_kind = 0;
    m_complete = false;
    m_payload.clear();
    m_crc.Reset();
    m_state = 1;
    m_haveFrameSequence = false;
}

bool MPIMessage::TakeDamagedReply(std::uint8_t& sequence)
{
    if (!m_damaged)
        return false;
    m_damaged = false;
    sequence = m_damagedSequence;
    return true;
}

bool MPIMessage::DecodePayload(const std::string& payload)
{
    // Whatever the payload holds, nothing of the previous frame survives:
    // the receiving message is reused for every frame.
    m_dictionary.reset(new BDictionaryC(nullptr));
    m_type = MESSAGE_NONE;
    m_procedure = 0;

    CEBMLDecoder decoder;
    std::unique_ptr<BElementC> tree(decoder.Decode(payload, 0));
    if (!tree || !tree->IsDictionary())
        return false;
    m_dictionary.reset(static_cast<BDictionaryC*>(tree.release()));
    ReadType();
    if (m_type == RPC_CALLBACK) {
        if (!stringEntry(m_dictionary.get(), "function")) {
            m_type = MESSAGE_NONE;
            return false;
        }
        ReadCallbackNumber();
    }
    return m_type != MESSAGE_NONE;
}

void MPIMessage::ReadType()
{
    const std::string* type = stringEntry(m_dictionary.get(), "type");
    if (!type)
        return;
    for (const TypeName& t : kTypes) {
        if (*type == t.text) {
            m_type = t.code;
            return;
        }
    }
}

void MPIMessage::ReadCallbackNumber()
{
    m_procedure = 0;
    const std::string* name = stringEntry(m_dictionary.get(), "function");
    if (!name)
        return;
    const auto& numbers = CallbackNumbers();
    const auto it = numbers.find(*name);
    if (it != numbers.end())
        m_procedure = it->second;
}

BListC* MPIMessage::GetResult() const
{
    if (m_type != RPC_RESULT)
        return nullptr;
    return listEntry(m_dictionary.get(), "result");
}

BListC* MPIMessage::GetArguments() const
{
    return listEntry(m_dictionary.get(), "arguments");
}

boost::shared_ptr<MPIMessage> MPIMessage::Clone() const
{
    boost::shared_ptr<MPIMessage> copy(new MPIMessage());
    copy->m_procedure = m_procedure;
    copy->m_type = m_type;
    copy->m_frame = m_frame;
    if (m_dictionary)
        copy->m_dictionary.reset(static_cast<BDictionaryC*>(m_dictionary->Clone()));
    return copy;
}

} // namespace PRV7SDK::MPI
