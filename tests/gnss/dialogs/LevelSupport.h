#pragma once
// The GNSS manager connected to a played receiver with a tilt sensor: the
// test driver of support/TiltDriver.h, every line it sends answered "OK"
// unless the test scripts it otherwise.

#include <QStringList>

#include "gnss/pages/PlayedReceiver.h"
#include "platform/mfc/ModalScript.h"
#include "support/TiltDriver.h"

namespace leveltest {

class TiltReceiverTest : public pagetest::PlayedReceiverTest
{
protected:
    void SetUp() override
    {
        PlayedReceiverTest::SetUp();
        G2RegisterDriverClass(pagetest::kClass, [this] { return new TiltDriver(&tilt); });
        rx.answerOthers([](const QByteArray&) { return QByteArray("OK"); });
    }
    void connect() { ASSERT_EQ(g2.Connect(nullptr), 1); }
    TiltDriver* driver() const { return static_cast<TiltDriver*>(g2.GetDriver()); }
    // The lines the receiver saw that start with one of the prefixes.
    QList<QByteArray> seen(std::initializer_list<const char*> prefixes) const
    {
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            for (const char* p : prefixes)
                if (l.startsWith(p)) {
                    out << l;
                    break;
                }
        return out;
    }
    // Queues answers for count notices or messages, whose texts are kept.
    void expectNotices(int count)
    {
        for (int i = 0; i < count; ++i)
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                notices << text;
                return IDOK;
            });
    }

    TiltScript tilt;
    QStringList notices;
};

} // namespace leveltest
