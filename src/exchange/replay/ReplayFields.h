#pragma once

#include <QString>
#include <QStringView>

#include "exchange/replay/RecordFields.h"
#include "job/RawFormat.h"

// The fields of one record as the job, set-up and point handlers read them.
// A field with another tag still gives its value but fails the record; a
// field past the end marks the record short, and a short record changes
// nothing. A value that is not a number is told apart from a number: it
// fails the record and never stands in for a value (an empty value keeps
// the preset and is no failure, as the shared field reader has it).
class ReplayFields
{
public:
    explicit ReplayFields(const QString& line) : m_fields(line) {}

    // The field's value; `tagged` (optional) tells whether it was there with
    // its tag.
    QString text(int index, QStringView tag, bool* tagged = nullptr)
    {
        QString holder;
        return view(index, tag, holder, tagged).toString();
    }
    // The same as a view, valid while `holder` and the line live: a value
    // that may not be kept needs no copy.
    QStringView view(int index, QStringView tag, QString& holder, bool* tagged = nullptr)
    {
        QStringView out;
        const bool ok = read(index, tag, out, holder);
        if (tagged)
            *tagged = ok;
        return out;
    }
    // True when the field holds a number, then in `out`; otherwise `out`
    // keeps what it had.
    bool number(int index, QStringView tag, double& out)
    {
        QStringView view;
        QString holder;
        read(index, tag, view, holder);
        if (view.isEmpty())
            return false;
        double v = 0.0;
        if (!rawfmt::scanDouble(view, v)) {
            m_ok = false;
            m_badNumber = true;
            return false;
        }
        out = v;
        return true;
    }
    bool integer(int index, QStringView tag, int& out)
    {
        QStringView view;
        QString holder;
        read(index, tag, view, holder);
        if (view.isEmpty())
            return false;
        int v = 0;
        if (!rawfmt::scanInt(view, v)) {
            m_ok = false;
            m_badNumber = true;
            return false;
        }
        out = v;
        return true;
    }

    // Every field asked for was there.
    bool complete() const { return m_complete; }
    int result() const { return m_ok && m_complete ? 1 : 0; }
    // No value asked for as a number was something else.
    bool numbersRead() const { return !m_badNumber; }

private:
    bool read(int index, QStringView tag, QStringView& view, QString& holder)
    {
        const int ok = m_fields.field(index, tag, view, holder);
        if (view.isNull())
            m_complete = false;
        if (ok != 1)
            m_ok = false;
        return ok == 1 && !view.isNull();
    }
    // The line split once: a handler reads field after field of it.
    RecordFields m_fields;
    bool m_ok = true;
    bool m_complete = true;
    bool m_badNumber = false;
};
