#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The "#sic" key-tree command language: which reply row a received line
// falls under given the command waiting, the command set of a model, and
// the texts that depend on the output rate.
namespace sic {

// How a row treats the lines it catches.
enum class Handling {
    None,        // no row matched: the line is not for the command waiting
    Refuse,      // settles the command as refused
    Ack,         // ",OK" anywhere accepts, else refused
    Value,       // a "get" answer: its value handler decides
    Catch,       // the row takes every line while its command waits
    Unsolicited, // a sentence the receiver streams on its own
};

struct Match
{
    int row = 0;  // 1-based row of the dispatch table; 0 none
    int pair = 0; // which of the row's command/reply pairs matched
    Handling handling = Handling::None;
};

// `pending` is the waiting command in lower case (empty while none waits);
// line: the received line as prepared (upper case unless a source-table line).
Match Classify(const QString& pending, const QString& line);
// The number of rows in the dispatch table.
int RowCount();

// Upper case, except source-table lines, whose mountpoint names keep theirs.
QString PrepareLine(const QByteArray& bytes);

// The command set of a model id: 1 to 4 for the fixed groups, 5 for the
// rest (which must accept the version 2.0 command to keep it).
int CommandSetOfModel(std::uint32_t model);

// "0.5", "0.2" or "1": the message interval of a rate code.
QByteArray IntervalOfRate(int code);

} // namespace sic
