// Continuous recording on the manager: the reader thread checks and copies,
// the user-interface thread stores, in arrival order.
#include "ManagerSupport.h"

#include <QCoreApplication>

using namespace g2test;

namespace {

class Recording : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        driverServices().positionService = [this] { return &g2.GetPositionService(); };
        managerServices().storeRecordedPoint = [this](const G2Data& d, double n, double, double) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            stored.push_back(n);
            return refuse ? 0 : 1;
        };
        ASSERT_EQ(g2.Connect(nullptr), 1);
        ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        ASSERT_EQ(g2.GetPositionService().OpenDictionaries(QStringLiteral("Test")), 1);
        QString message;
        ASSERT_EQ(g2.GetPositionService().SetJobSystem(QStringLiteral("UTM84-32N"), 0, QString(), message), 1);
        app.take();
    }
    // A fixed epoch so many metres north of the first.
    static QByteArray at(double metresNorth)
    {
        return QByteArrayLiteral("P - 32768 1 ") + QByteArray::number(48.1 + metresNorth / 111200.0, 'f', 9)
            + " 9.2";
    }
    int soundsOf(int kind)
    {
        int n = 0;
        for (int s : app.take())
            n += s == kind ? 1 : 0;
        return n;
    }

    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<double> stored;
    bool refuse = false;
};

} // namespace

TEST_F(Recording, AcceptedEpochsAreStoredOnTheUserInterfaceThreadInOrder)
{
    g2.GetPositionService().SetAutoRecordCriteria(G2SolRtkFixed, 0, 99, 1, 1, 1, 0, 5.0);
    g2.m_ContinuousRecording = 1;
    // Recorded: 0, 6, 12 and 18 m; the others are closer than 5 m to the last.
    send({at(0), at(2), at(6), at(8), at(10), at(12), at(18)});
    EXPECT_EQ(g2.PendingRecordedPoints(), 4); // nothing stored on the reader thread
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(soundsOf(2), 1); // the first fixed solution only
    QCoreApplication::processEvents();
    ASSERT_EQ(stored.size(), 4u);
    for (size_t i = 1; i < stored.size(); ++i)
        EXPECT_NEAR(stored[i] - stored[i - 1], 6.0, 0.05) << i;
    EXPECT_EQ(soundsOf(2), 4); // one per stored point
    EXPECT_EQ(g2.PendingRecordedPoints(), 0);

    // Not recording: nothing is checked or handed over.
    g2.m_ContinuousRecording = 0;
    send({at(40)});
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 4u);

    // A point the job refuses plays nothing.
    g2.m_ContinuousRecording = 1;
    refuse = true;
    send({at(60)});
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(soundsOf(2), 0);
}

TEST_F(Recording, EpochsWithoutGridOrQualityAreNotHandedOver)
{
    g2.GetPositionService().SetAutoRecordCriteria(G2SolRtkFixed, 0, 99, 1, 1, 1, 0, 0.0);
    g2.m_ContinuousRecording = 1;
    // Float, and a position far outside the job's zone (conversion result 2).
    send({QByteArrayLiteral("P - 2048 1 48.1 9.2"), QByteArrayLiteral("P - 32768 1 48.1 60.0")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(g2.PendingRecordedPoints(), 0);
}
