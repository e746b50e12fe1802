/*
 * Copies the lists of received messages into typed outputs. A cursor, Reader, walks a list by
 * position, and two templates decide whether it starts at all: unpackResult for replies, with or
 * without a leading result code, and unpackArguments for notifications, which need an exact count.
 * Most functions after them just supply that count and a lambda naming the fields in wire order.
 * Reply decoders mostly answer whether the result code is 0, while notification decoders answer
 * false only for a refused enumeration.
 */
#include "gnss/sdk/Decoders.h"

#include <algorithm>
#include <cstring>

#include "gnss/sdk/BListC.h"
#include "gnss/sdk/EnumChecks.h"
#include "gnss/sdk/ListResults.h"
#include "gnss/sdk/MPIMessage.h"

namespace PRV7SDK::MPI {

namespace {

// Reads a list in order from a start index; outputs may be null (the
// caller does not want that value).
struct Reader
{
    const BListC& list;
    unsigned at;

    // The position moves on even when the output is null, so a value the caller does not want
    // cannot shift those behind it.
    void i(std::int32_t* out) { if (out) list.ReadInt(at, *out); ++at; }
    void i(std::int32_t& out) { i(&out); }
    void b(bool* out) { if (out) list.ReadBool(at, *out); ++at; }
    void b(bool& out) { b(&out); }
    void d(double* out) { if (out) *out = list.GetDouble(at); ++at; }
    void d(double& out) { d(&out); }
    void s(std::string* out) { if (out) list.ReadString(at, *out); ++at; }
    void s(std::string& out) { s(&out); }
    void f(float& out) { list.ReadFloat(at, out); ++at; }
    // One list element goes to each array slot, so the size of the array in the record fixes how
    // far the cursor moves.
    template <std::size_t N> void ints(std::int32_t (&out)[N]) { for (auto& v : out) i(v); }
    template <std::size_t N> void doubles(double (&out)[N]) { for (auto& v : out) d(v); }
    // Into a fixed field: at most its size less one, always terminated.
    template <std::size_t N> void name(char (&out)[N])
    {
        std::string text;
        list.ReadString(at++, text);
        // A field of 8 takes 7 characters: ABCDEFGHIJ is cut to ABCDEFG and the zero follows.
        const std::size_t n = std::min(text.size(), N - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    // A range-checked enumeration; false leaves the output.
    bool e(bool (*check)(std::int32_t, std::int32_t&), std::int32_t* out)
    {
        // The check needs somewhere to write even when the caller passes null, so an unwanted
        // value is still range-checked. An element that is no atom is checked as 0.
        std::int32_t scratch = 0;
        return check(list.GetInt(at++), out ? *out : scratch);
    }
    bool e(bool (*check)(std::int32_t, std::int32_t&), std::int32_t& out) { return e(check, &out); }
};

// The two shapes of a result: values alone, or the code first. The read
// answers false for an enumeration out of range.
template <class Read>
bool unpackResult(const MPIMessage& reply, unsigned values, std::int32_t& result, Read read)
{
    const BListC* list = reply.GetResult();
    // Without a list the incoming result decides the answer, so the value the caller puts there
    // beforehand matters: 0 gives true.
    if (!list)
        return result == 0;
    // With values = 1, a list of 2 is the code and the value, a list of 1 is the value alone, and
    // any other length leaves the result and the outputs untouched.
    if (list->Size() == values + 1) {
        // A refused code ends the reading before any output is written.
        if (!ReadResultCode(*list, result))
            return false;
        // The values are read whatever the code says; a nonzero code only turns the final answer
        // to false.
        Reader r{*list, 1};
        if (!read(r))
            return false;
    } else if (values > 0 && list->Size() == values) {
        // This shape carries no code, so the result keeps what the caller put in and still decides
        // the answer.
        Reader r{*list, 0};
        if (!read(r))
            return false;
    }
    return result == 0;
}

template <class Read>
bool unpackArguments(const MPIMessage& message, unsigned count, Read read)
{
    const BListC* list = message.GetArguments();
    // A missing list or a wrong count answers true and leaves the outputs as they were, so true
    // does not prove that anything was read.
    if (!list || list->Size() != count)
        return true;
    Reader r{*list, 0};
    return read(r);
}

bool unpackEnumResult(const MPIMessage& reply, bool (*check)(std::int32_t, std::int32_t&), std::int32_t* value,
                      std::int32_t& result)
{
    // An enumeration out of range answers false even when the result code is 0.
    return unpackResult(reply, 1, result, [&](Reader& r) { return r.e(check, value); });
}

} // namespace

bool UnpackResultCode(const MPIMessage& reply, std::int32_t& result)
{
    // Only a list of exactly one element is read, as the result code; there are no values to
    // fetch.
    return unpackResult(reply, 0, result, [](Reader&) { return true; });
}

bool UnpackIntResult(const MPIMessage& reply, std::int32_t* value, std::int32_t& result)
{
    return unpackResult(reply, 1, result, [&](Reader& r) { r.i(value); return true; });
}

bool UnpackBoolResult(const MPIMessage& reply, bool* value, std::int32_t& result)
{
    return unpackResult(reply, 1, result, [&](Reader& r) { r.b(value); return true; });
}

bool UnpackStringResult(const MPIMessage& reply, std::string* value, std::int32_t& result)
{
    return unpackResult(reply, 1, result, [&](Reader& r) { r.s(value); return true; });
}

bool UnpackRadioCompatibilityGet(const MPIMessage& reply, std::int32_t* value, std::int32_t& result)
{
    // This getter and the next two differ only in the check that bounds the value.
    return unpackEnumResult(reply, ToEnum4, value, result);
}

bool UnpackRadioType(const MPIMessage& reply, std::int32_t* value, std::int32_t& result)
{
    return unpackEnumResult(reply, ToEnum9, value, result);
}

bool UnpackModemConnectionTypeGet(const MPIMessage& reply, std::int32_t* value, std::int32_t& result)
{
    return unpackEnumResult(reply, ToEnum8, value, result);
}

bool UnpackBatteryPresence(const MPIMessage& reply, bool* first, bool* second, std::int32_t& result)
{
    return unpackResult(reply, 2, result, [&](Reader& r) { r.b(first); r.b(second); return true; });
}

bool UnpackSatellitesUsedCount(const MPIMessage& reply, std::int32_t* a, std::int32_t* b, std::int32_t* c,
                               std::int32_t& result)
{
    return unpackResult(reply, 3, result, [&](Reader& r) { r.i(a); r.i(b); r.i(c); return true; });
}

bool UnpackDoubleTripleResult(const MPIMessage& reply, double* a, double* b, double* c, std::int32_t& result)
{
    return unpackResult(reply, 3, result, [&](Reader& r) { r.d(a); r.d(b); r.d(c); return true; });
}

bool UnpackNTRIPStatus(const MPIMessage& reply, bool* a, bool* b, bool* c, std::int32_t* d, bool* e,
                       std::int32_t& result)
{
    // The number is the fourth of the five values, ahead of the last flag;
    // UnpackNTripStatusCallback reads the same order from a notification.
    return unpackResult(reply, 5, result, [&](Reader& r) { r.b(a); r.b(b); r.b(c); r.i(d); r.b(e); return true; });
}

bool UnpackModemConnectionStatus(const MPIMessage& reply, std::int32_t* state, bool* a, bool* b, bool* c, bool* d,
                                 bool* e, std::int32_t& result)
{
    // The state and five flags make six values, so a reply that leads with its code has seven
    // elements.
    return unpackResult(reply, 6, result, [&](Reader& r) {
        r.i(state); r.b(a); r.b(b); r.b(c); r.b(d); r.b(e);
        return true;
    });
}

bool UnpackAntennaTypeGet(const MPIMessage& reply, std::string* name, double* value, std::int32_t& result)
{
    return unpackResult(reply, 2, result, [&](Reader& r) { r.s(name); r.d(value); return true; });
}

bool UnpackModemUsernamePasswordGet(const MPIMessage& reply, std::string* user, std::string* password,
                                    std::int32_t& result)
{
    // Both strings are credentials and must not reach the log.
    return unpackResult(reply, 2, result, [&](Reader& r) { r.s(user); r.s(password); return true; });
}

bool UnpackProtocolVersionCheck(const MPIMessage& reply, std::string* version, bool* compatible,
                                std::int32_t& result)
{
    // Starting from the caller's flag means that a reply of another length, or one with a refused
    // code, answers with what was passed in, or with false for a null pointer.
    bool flag = compatible ? *compatible : false;
    const BListC* list = reply.GetResult();
    if (list && list->Size() == 3) {
        // The code is stored but not compared with 0, so the version and the flag are read next to
        // an error code as well.
        if (ReadResultCode(*list, result)) {
            Reader r{*list, 1};
            r.s(version);
            r.b(flag);
        }
    } else if (list && list->Size() == 2) {
        // A reply without a code counts as success, so an earlier value in result is overwritten;
        // unpackResult would have kept it.
        result = 0;
        Reader r{*list, 0};
        r.s(version);
        r.b(flag);
    }
    if (compatible)
        *compatible = flag;
    // The answer is the compatibility flag, not whether the result is 0, so a caller has to look
    // at both.
    return flag;
}

bool UnpackBatteryDetails(const MPIMessage& reply, BatteryDetailsRecord* record, std::int32_t& result)
{
    const BListC* list = reply.GetResult();
    if (!list)
        return result == 0;
    // The full reply is the code and 30 values. No shape without a code is accepted here.
    if (list->Size() != 31) {
        // Preset for every other length; a list of two elements then has its code read over this
        // default.
        result = kResultRpcError;
        if (list->Size() == 2)
            ReadResultCode(*list, result);
        return result == 0;
    }
    if (!ReadResultCode(*list, result))
        return false;
    // A null record skips the values, but the code has been read by now and still decides the
    // answer.
    if (record) {
        BatteryDetailsRecord& d = *record;
        // The cursor starts behind the code and covers positions 1 to 30. The order of the calls
        // is the wire order, so no line can move or drop out without shifting those after it.
        Reader r{*list, 1};
        r.i(d.number);
        r.s(d.name);
        for (bool& f : d.flags)
            r.b(f);
        r.i(d.e10);
        r.i(d.e11);
        r.b(d.flag12);
        r.i(d.e13);
        r.i(d.e14);
        r.i(d.e15);
        r.ints(d.ints16);
        r.f(d.value);
        r.ints(d.ints21);
    }
    return result == 0;
}

bool UnpackExtendedPosition(const MPIMessage& message, ExtendedPositionRecord& record)
{
    // Five single values leave four of the nine elements for the values array.
    return unpackArguments(message, 9, [&](Reader& r) {
        r.i(record.gpsWeek); r.d(record.secondsOfWeek); r.i(record.solution);
        r.d(record.latitude); r.d(record.longitude); r.doubles(record.values);
        return true;
    });
}

bool UnpackPositionSolution(const MPIMessage& message, std::int32_t& week, double& seconds, std::int32_t& solution,
                            double& a, double& b, double& c)
{
    return unpackArguments(message, 6, [&](Reader& r) {
        r.i(week); r.d(seconds); r.i(solution); r.d(a); r.d(b); r.d(c);
        return true;
    });
}

bool UnpackIntTriple(const MPIMessage& message, std::int32_t& a, std::int32_t& b, std::int32_t& c)
{
    return unpackArguments(message, 3, [&](Reader& r) { r.i(a); r.i(b); r.i(c); return true; });
}

bool UnpackSatellitesTracked(const MPIMessage& message, std::int32_t& a, std::int32_t& b, std::int32_t& c,
                             std::int32_t& d)
{
    return unpackArguments(message, 4, [&](Reader& r) {
        // A refused first value stops the reading before the second is looked at, and nothing
        // after the refused one is written.
        if (!r.e(ToEnum3, a) || !r.e(ToEnum3, b))
            return false;
        r.i(c); r.i(d);
        return true;
    });
}

bool UnpackDoubleTriple(const MPIMessage& message, double& a, double& b, double& c)
{
    return unpackArguments(message, 3, [&](Reader& r) { r.d(a); r.d(b); r.d(c); return true; });
}

bool UnpackSingleInt(const MPIMessage& message, std::int32_t& value)
{
    return unpackArguments(message, 1, [&](Reader& r) { r.i(value); return true; });
}

bool UnpackSingleDouble(const MPIMessage& message, double& value)
{
    return unpackArguments(message, 1, [&](Reader& r) { r.d(value); return true; });
}

bool UnpackIntPair(const MPIMessage& message, std::int32_t& a, std::int32_t& b)
{
    return unpackArguments(message, 2, [&](Reader& r) { r.i(a); r.i(b); return true; });
}

bool UnpackBoolPair(const MPIMessage& message, bool& a, bool& b)
{
    return unpackArguments(message, 2, [&](Reader& r) { r.b(a); r.b(b); return true; });
}

bool UnpackRadioCommandCompletion(const MPIMessage& message, std::int32_t& operation, std::int32_t& outcome)
{
    // The operation is already stored when the outcome is checked, so it stays set even if the
    // answer is false.
    return unpackArguments(message, 2, [&](Reader& r) { r.i(operation); return r.e(ToEnum4, outcome); });
}

bool UnpackBatteryConnection(const MPIMessage& message, std::int32_t& battery, bool& connected)
{
    return unpackArguments(message, 2, [&](Reader& r) { r.i(battery); r.b(connected); return true; });
}

bool UnpackPowerButton(const MPIMessage& message, bool& pressed, double& value)
{
    return unpackArguments(message, 2, [&](Reader& r) { r.b(pressed); r.d(value); return true; });
}

bool UnpackInclinometer(const MPIMessage& message, bool& valid, double& a, double& b)
{
    return unpackArguments(message, 3, [&](Reader& r) { r.b(valid); r.d(a); r.d(b); return true; });
}

bool UnpackNTripStatusCallback(const MPIMessage& message, bool& a, bool& b, bool& c, std::int32_t& d, bool& e)
{
    return unpackArguments(message, 5, [&](Reader& r) { r.b(a); r.b(b); r.b(c); r.i(d); r.b(e); return true; });
}

bool UnpackInternalTemperatures(const MPIMessage& message, std::int8_t& a, std::int8_t& b, bool& flag)
{
    return unpackArguments(message, 3, [&](Reader& r) {
        // Reused for both numbers without a reset, since ReadInt assigns it on each call, 0 for an
        // element that is no atom.
        std::int32_t v = 0;
        r.i(v);
        // Keeps the low byte and takes it as signed: 251, which is 0xFB, becomes -5, while 25
        // stays 25.
        a = std::int8_t(std::uint8_t(v & 0xFF));
        r.i(v);
        b = std::int8_t(std::uint8_t(v & 0xFF));
        r.b(flag);
        return true;
    });
}

bool UnpackSingleBool(const MPIMessage& message, bool& value)
{
    return unpackArguments(message, 1, [&](Reader& r) { r.b(value); return true; });
}

bool UnpackCorrectionReceived(const MPIMessage& message, std::int32_t& value)
{
    return unpackArguments(message, 1, [&](Reader& r) { return r.e(ToEnum3, value); });
}

bool UnpackBaseStatus(const MPIMessage& message, std::int32_t& status)
{
    return unpackArguments(message, 1, [&](Reader& r) { return r.e(ToBaseStatus, status); });
}

bool UnpackEnumValue(const MPIMessage& message, std::int32_t& value)
{
    // The bound is the same ToEnum9 check that UnpackRadioType applies to its reply.
    return unpackArguments(message, 1, [&](Reader& r) { return r.e(ToEnum9, value); });
}

bool UnpackStorageStatus(const MPIMessage& message, std::int32_t& a, std::int32_t& state, std::string& text,
                         std::int32_t& d)
{
    return unpackArguments(message, 4, [&](Reader& r) {
        r.i(a);
        // The first number has been stored by now, so a false answer can go with partly filled
        // outputs.
        if (!r.e(ToEnum36, state))
            return false;
        r.s(text); r.i(d);
        return true;
    });
}

bool UnpackUpgradeStatus(const MPIMessage& message, std::int32_t& state, std::string& text, std::int32_t& c)
{
    return unpackArguments(message, 3, [&](Reader& r) {
        // With the state in front, a refused one leaves all three outputs as the caller set them.
        if (!r.e(ToEnum10, state))
            return false;
        r.s(text); r.i(c);
        return true;
    });
}

bool UnpackBluetoothConnection(const MPIMessage& message, bool& connected, std::string& a, std::string& b)
{
    return unpackArguments(message, 3, [&](Reader& r) { r.b(connected); r.s(a); r.s(b); return true; });
}

bool UnpackTrafoProjectionStd(const MPIMessage& message, TrafoProjectionStdRecord& record)
{
    // The count has to equal the slots of both arrays together. The three projection decoders
    // share this layout, integers first and then doubles, and differ in their record and in the
    // count: 8, 9 and 11.
    return unpackArguments(message, 8, [&](Reader& r) { r.ints(record.ints); r.doubles(record.doubles); return true; });
}

bool UnpackTrafoProjectionLcc(const MPIMessage& message, TrafoProjectionLccRecord& record)
{
    return unpackArguments(message, 9, [&](Reader& r) { r.ints(record.ints); r.doubles(record.doubles); return true; });
}

bool UnpackTrafoProjectionOm(const MPIMessage& message, TrafoProjectionOmRecord& record)
{
    return unpackArguments(message, 11, [&](Reader& r) { r.ints(record.ints); r.doubles(record.doubles); return true; });
}

namespace {

// Shared by the two residual records, which only need members a, b, c and tail of fitting types.
template <class Record> void readTriples(Reader& r, Record& record)
{
    // The list interleaves what the record keeps in three arrays: elements 0 to 5 of this run go
    // to a[0], b[0], c[0], a[1], b[1] and c[1]. The whole run takes 48 elements.
    for (int k = 0; k < 16; ++k) {
        r.d(record.a[k]);
        r.d(record.b[k]);
        r.d(record.c[k]);
    }
    r.ints(record.tail);
}

// Reads the layout that two notifications have in common. The two names lie between the leading
// integers, so they must be read in this order, and each is cut to its fixed field.
void readHelmmolo(Reader& r, TrafoHelmmoloRecord& record)
{
    r.i(record.first);
    r.i(record.second);
    r.name(record.name1);
    r.i(record.third);
    r.name(record.name2);
    r.ints(record.ints);
    r.doubles(record.doubles);
    r.ints(record.tail);
}

} // namespace

bool UnpackTrafoResidualEllips(const MPIMessage& message, TrafoResidualEllipsRecord& record)
{
    // Of the 64 elements the triples take 48, which leaves 16 for ints, doubles and tail together.
    return unpackArguments(message, 64, [&](Reader& r) {
        r.ints(record.ints); r.doubles(record.doubles); readTriples(r, record);
        return true;
    });
}

bool UnpackTrafoResidualPlane(const MPIMessage& message, TrafoResidualPlaneRecord& record)
{
    return unpackArguments(message, 64, [&](Reader& r) {
        r.ints(record.ints); r.doubles(record.doubles); readTriples(r, record);
        return true;
    });
}

bool UnpackTrafoHelmmolo(const MPIMessage& message, TrafoHelmmoloRecord& record)
{
    return unpackArguments(message, 27, [&](Reader& r) { readHelmmolo(r, record); return true; });
}

bool UnpackTrafoMolobade(const MPIMessage& message, TrafoMolobadeRecord& record)
{
    // The first 27 elements are laid out as in UnpackTrafoHelmmolo and go through the same reader;
    // the remaining 3 go to extra.
    return unpackArguments(message, 30, [&](Reader& r) { readHelmmolo(r, record); r.doubles(record.extra); return true; });
}

bool UnpackDiagnostics(const MPIMessage&, DiagnosticsList& list)
{
    list.clear();
    return true;
}

} // namespace PRV7SDK::MPI
