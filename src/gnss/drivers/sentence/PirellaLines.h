#pragma once

#include <QString>

#include <initializer_list>

class G2DataFileList;
class G2DataLBandConfig;

// The text replies both Pirella generations read alike: field access with
// the receiver's blank after each comma, the XML lines made into fields,
// the L-band settings, the disk listing and the PVT-mode list edit.
namespace pirella {

// Field n (from 1) without the blanks around it.
QString Field(const QString& line, int n);
double Number(const QString& line, int n);
QString Without(QString s, std::initializer_list<QChar> chars);
QString TrimmedEnd(QString s, std::initializer_list<QChar> chars);
// An XML line made into fields: leading blanks go, blanks and '=' become
// commas, quotes go, a closing "/>" or ">" goes.
QString XmlFields(const QString& line);
bool Contains(const QString& s, const char* what);
bool Starts(const QString& s, const char* what);

// The L-band beams, beam choice, PPP level, datum offset, auto-seed and
// access code replies, each only for the command that asks for it.
void ReadLBandLine(const QString& line, const QString& pending, G2DataLBandConfig& lband);
// "<Disk " and "<File " lines of a disk listing.
void ReadDiskLine(const QString& line, G2DataFileList& files);

// The receiver's "+"-joined mode list in lower case with the modes of add
// appended and those of remove taken out (lists split at '+' and ','; a
// mode counts only as a whole field). changed: a mode was added or removed.
QString EditModes(const QString& current, const char* add, const char* remove, bool* changed);

} // namespace pirella
