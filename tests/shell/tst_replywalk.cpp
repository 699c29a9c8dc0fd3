// The walk of every query line the transfers send (the waveform, data table
// and measurement loads, the settings download and upload): see
// shell/replywalk.h.
#include "shell/replywalk.h"

using namespace replywalk;

namespace {

QList<Activity> activities()
{
    const auto a = [](const QString &name, Way way, const QStringList &sim, const QString &settings,
                      std::function<void(EditorsFixture &)> run) {
        return Activity{name, way, sim, settings, std::move(run)};
    };
    // One settings text sets the alternate trigger method and gives CH1 the edge type and CH2 the
    // slope type, so a single upload row covers both alternate channel types.
    const QString altEdgeSlope = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordEdge;AltCH2Type=@WordSlope");
    // Builds the trigger-method settings text from its word: trigger("Pulse") gives
    // "TrigMethod=@WordPulse".
    const auto trigger = [](const char *method) { return QStringLiteral("TrigMethod=@Word") + QLatin1String(method); };
    // Each row pairs a name and a Way with command lines for the simulated instrument, a settings
    // text and the action the fixture runs. Rows with empty lists or texts leave that part as
    // walkActivity finds it.
    return {
        // The loads.
        a("waveform", Way::Transfer, {}, {}, load(6)),
        a("waveform, alternate trigger", Way::Transfer, {":TRIGGER:MODE ALTERNATION"}, {}, load(6)),
        a("waveform, X-Y", Way::Transfer, {":TIMEBASE:FORMAT XY"}, {}, load(6)),
        a("data table CH1", Way::Transfer, {}, {}, load(3)),
        a("data table CH2, alternate trigger", Way::Transfer, {":TRIGGER:MODE ALTERNATION"}, {}, load(4)),
        a("data table LA", Way::Transfer, {}, {}, load(5)),
        a("measurement CH1", Way::Measure, {}, {}, load(1)),
        a("measurement CH2, alternate trigger", Way::Measure, {":TRIGGER:MODE ALTERNATION"}, {}, load(2)),
        // The settings transfers (a trigger source on each channel, so that
        // every scale and level row runs).
        a("download", Way::Download, {":TRIGGER:PULSE:SOURCE CHANNEL2", ":TRIGGER:SLOPE:SOURCE CHANNEL2"}, {},
          [](EditorsFixture &) { CtrlDownloadCommand(); }),
        a("upload, EDGE", Way::Upload, {}, trigger("Edge"), [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, PULSE", Way::Upload, {":TRIGGER:PULSE:SOURCE CHANNEL2"}, trigger("Pulse"),
          [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, VIDEO", Way::Upload, {}, trigger("Video"), [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, SLOPE", Way::Upload, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Slope"),
          [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, alternate trigger", Way::Upload, {}, altEdgeSlope, [](EditorsFixture &) { CtrlUploadCommand(); }),
    };
}

} // namespace

class TestReplyWalk : public QObject {
    Q_OBJECT

private slots:
    // The rows carry only each activity's index; the activity itself is built again in walk().
    void walk_data()
    {
        QTest::addColumn<int>("index");
        // The rows are named after the activities, so each name shows which walk failed.
        const QList<Activity> all = activities();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }

    void walk()
    {
        QFETCH(int, index);
        // The list is rebuilt for each row, so every row gets fresh actions. The index is valid
        // only while activities() keeps the same order and length that walk_data() saw.
        walkActivity(activities().at(index));
    }
};

QTEST_MAIN(TestReplyWalk)
#include "tst_replywalk.moc"
