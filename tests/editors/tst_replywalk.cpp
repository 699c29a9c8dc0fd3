// The walk of every query line the setting editors and the direct actions
// that read back send (through the controller pane and its dialogs): see
// shell/replywalk.h.
#include "shell/replywalk.h"

using namespace replywalk;

namespace {

// Builds the activities in a fixed order. An index taken in walk_data therefore names the same
// entry when walk() builds the list again and looks it up.
QList<Activity> activities()
{
    // Packs one activity: its row name, its Way, the simulator lines set beforehand, the
    // "Member=value" settings applied first, and the run that performs the edit or action on the
    // fixture.
    const auto a = [](const QString &name, Way way, const QStringList &sim, const QString &settings,
                      std::function<void(EditorsFixture &)> run) {
        return Activity{name, way, sim, settings, std::move(run)};
    };
    // Prefix shared by the alternation lines of the simulator setups below.
    const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
    // Alternate trigger with CH1 on EDGE and CH2 on SLOPE. The altPulseVideo string below puts CH1
    // on PULSE and CH2 on VIDEO.
    const QString altEdgeSlope = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordEdge;AltCH2Type=@WordSlope");
    const QString altPulseVideo = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordPulse;AltCH2Type=@WordVideo");
    // Leaves the simulator with CH2 selected as the alternation source and typed SLOPE, as
    // altEdgeSlope gives for CH2.
    const QStringList altSim{alt + "SOURCE CHANNEL2", alt + "TYPE SLOPE"};
    // Selects each channel before setting its type: CH1 becomes PULSE, CH2 becomes VIDEO, and CH2
    // is the selection left last.
    const QStringList altSim2{alt + "SOURCE CHANNEL1", alt + "TYPE PULSE", alt + "SOURCE CHANNEL2", alt + "TYPE VIDEO"};
    // For example, trigger("Pulse") gives "TrigMethod=@WordPulse". The word after "@Word" is
    // appended as given.
    const auto trigger = [](const char *method) { return QStringLiteral("TrigMethod=@Word") + QLatin1String(method); };
    // In the two rows that pick the alternate method, section(u';', 1) drops the leading
    // TrigMethod field so that only the channel types are set beforehand. The method itself comes
    // from the edit. The "Set Trig to 50%" rows run action(1, 4) once for each method, and only LA
    // Reset uses Way::Reset.
    return {
        // The setting editors.
        a("Run|Stop in roll", Way::Edit, {":TIMEBASE:FORMAT SCANNING"}, {}, edit(1, 2, "pick:@WordStop")),
        a("CH1 Display", Way::Edit, {}, {}, edit(2, 2, "pick:@WordOff")),
        a("CH1 Volt/Div", Way::Edit, {}, {}, edit(2, 3, {})),
        a("CH1 Offset", Way::Edit, {}, {}, edit(2, 4, "type:0.25")),
        a("CH2 Probe", Way::Edit, {}, {}, edit(3, 7, "pick:10X")),
        a("LA Display", Way::Edit, {}, {}, edit(4, 9, "pick:@WordOn")),
        a("LA Position D0", Way::Edit, {}, {}, edit(10, 20, "pick:7")),
        a("LA Threshold", Way::Edit, {}, {}, edit(4, 11, "user:0.5")),
        a("Time Base Time/Div", Way::Edit, {}, {}, edit(5, 15, "pick:1.000ms")),
        a("Time Base Delay", Way::Edit, {}, {}, edit(5, 16, "type:0.002")),
        a("Time Base Format", Way::Edit, {}, {}, edit(5, 18, "pick:Roll")),
        a("Time Base CH1 Time/Div", Way::Edit, {}, altEdgeSlope, edit(13, 15, "pick:1.000ms")),
        a("Time Base CH2 Delay", Way::Edit, {}, altEdgeSlope, edit(14, 16, "type:0.0005")),
        a("Acquire Sampling Mode", Way::Edit, {}, {}, edit(7, 3, "pick:@WordEqualTime")),
        a("Display Type", Way::Edit, {}, {}, edit(8, 2, "pick:@WordDots")),
        a("Trigger Method EDGE", Way::Edit, {":TRIGGER:EDGE:SOURCE CHANNEL1"}, trigger("Pulse"),
          edit(6, 2, "pick:@WordEdge")),
        a("Trigger Method PULSE", Way::Edit, {":TRIGGER:PULSE:SOURCE CHANNEL2"}, trigger("Edge"),
          edit(6, 2, "pick:@WordPulse")),
        a("Trigger Method VIDEO", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordVideo")),
        a("Trigger Method SLOPE", Way::Edit, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Edge"),
          edit(6, 2, "pick:@WordSlope")),
        a("Trigger Method PATTERN", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordPattern")),
        a("Trigger Method DURATION", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordDuration")),
        a("Trigger Method alternate, EDGE and SLOPE", Way::Edit, altSim, altEdgeSlope.section(u';', 1),
          edit(6, 2, "pick:@WordAlternative")),
        a("Trigger Method alternate, PULSE and VIDEO", Way::Edit, altSim2, altPulseVideo.section(u';', 1),
          edit(6, 2, "pick:@WordAlternative")),
        a("Trigger EDGE Level", Way::Edit, {}, trigger("Edge"), edit(6, 7, "pick:2.00div")),
        a("Trigger EDGE Holdoff", Way::Edit, {}, trigger("Edge"), edit(6, 9, "type:0.001")),
        a("Trigger PULSE Pulse Width", Way::Edit, {}, trigger("Pulse"), edit(6, 5, "type:0.0001")),
        a("Trigger VIDEO Video Standard", Way::Edit, {}, trigger("Video"), edit(6, 7, "pick:PAL/SECAM")),
        a("Trigger SLOPE Level A", Way::Edit, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Slope"),
          edit(6, 9, "pick:1.00div")),
        a("Trigger SLOPE Time", Way::Edit, {}, trigger("Slope"), edit(6, 5, "type:0.0001")),
        a("Trigger DURATION Time", Way::Edit, {}, trigger("Duration"), edit(6, 23, "type:0.0001")),
        a("Trigger CH1 Trig type", Way::Edit, {}, altEdgeSlope, edit(19, 5, "pick:@WordPulse")),
        a("Trigger CH1 EDGE Level", Way::Edit, {}, altEdgeSlope, edit(19, 17, "pick:2.00div")),
        a("Trigger CH2 SLOPE Holdoff", Way::Edit, altSim, altEdgeSlope, edit(20, 21, "type:0.001")),
        a("Trigger CH2 VIDEO Video Standard", Way::Edit, altSim2, altPulseVideo, edit(20, 15, "pick:PAL/SECAM")),
        // The direct actions that read back.
        a("Set Trig to 50%, EDGE", Way::Edit, {}, trigger("Edge"), action(1, 4)),
        a("Set Trig to 50%, PULSE", Way::Edit, {":TRIGGER:PULSE:SOURCE DIGITAL3"}, trigger("Pulse"), action(1, 4)),
        a("Set Trig to 50%, VIDEO", Way::Edit, {}, trigger("Video"), action(1, 4)),
        a("Set Trig to 50%, SLOPE", Way::Edit, {}, trigger("Slope"), action(1, 4)),
        a("Set Trig to 50%, alternate", Way::Edit, altSim, altEdgeSlope, action(1, 4)),
        a("LA Reset", Way::Reset, {}, {}, action(4, 12)),
    };
}

} // namespace

class TestReplyWalk : public QObject {
    Q_OBJECT

private slots:
    // Each row carries only its index into activities(), and the row is named after that activity.
    void walk_data()
    {
        QTest::addColumn<int>("index");
        const QList<Activity> all = activities();
        // The row count follows the list, so adding an activity adds a row with no other change.
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }

    // Builds the list again and hands the entry at the fetched index to walkActivity(), which
    // performs the checks.
    void walk()
    {
        QFETCH(int, index);
        walkActivity(activities().at(index));
    }
};

QTEST_MAIN(TestReplyWalk)
#include "tst_replywalk.moc"
