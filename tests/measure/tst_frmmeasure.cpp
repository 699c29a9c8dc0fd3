// The measurement window offscreen against the simulator through the real
// transfer engine: the state timer and the channel options, single and
// continuous refresh on the virtual clock, closing during a refresh, F5, the
// limits dialog opened from the window, the export, and the captions in both
// languages read back from the widgets.

#include "link/linkfixture.h"
#include "platform/settingsnotice.h"

#include "measure/frmmeasure.h"
#include "measure/frmpassfailed.h"
#include "measure/measexport.h"
#include "measure/measurecaptions.h"
#include "measure/meastable.h"
#include "shell/frmmain.h"
#include "workspace/modalrunner.h"
#include "workspace/mousecontrol.h"
#include "texts/stringres.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The readings of CH1 at the simulator's defaults, in window row order: the
// time measurements that need a whole period on screen are invalid ("*****",
// the percent ones as the instrument sent them).
const QStringList kCh1Rows{"735mV", "367mV", "-368mV", "-614uV", "641mV",   "320mV",
                           "-320mV", "215mV", "7.28%",  "7.46%",  "*****",   "82.49us",
                           "*****", "*****", "*****",  "*****",  "****",    "****"};

// Counts exact matches of one line in a log, for example how many ":MEASURE:SOURCE CHANNEL1"
// commands the refreshes sent.
int countLines(const QList<QByteArray> &lines, const QByteArray &line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

} // namespace

// Each test owns one LinkFixture in fx. It is made in init and released in cleanup, only after
// every measure window has been deleted, so no window outlives the simulator and virtual clock it
// uses.
class TestFrmMeasure : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkFixture> fx;

    // Registers an item in the given slot and raises MeasDocCount to at least slot+1 (slot 2 with
    // a count of 1 gives 3). It then opens the window and advances the clock 1 ms, so the state
    // timer's first tick fills the table and sets WindowOpen.
    frmMeasure *openItem(int slot = 0, const QString &name = QStringLiteral("Measure0"))
    {
        DataSheet &s = app().Sheet;
        s.MeasDocCount = qint16(qMax(int(s.MeasDocCount), slot + 1));
        s.MeasDocs[size_t(slot)].Name = name;
        s.MeasDocs[size_t(slot)].setNewItemDefaults();
        frmMeasure *w = ShowMeasureWindow(slot);
        fx->clock.advance(1); // the first tick of the state timer
        return w;
    }

    // Returns column c of every top-level row, top to bottom: column 0 holds the names, 1 the
    // values, 2 and 3 the limits and 4 the verdicts.
    static QStringList column(frmMeasure *w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->MeasureView->topLevelItemCount(); ++r)
            out << w->MeasureView->topLevelItem(r)->text(c);
        return out;
    }

    // A failing QVERIFY here returns only from this helper, so the calling test goes on after a
    // failed connect.
    void connectVisa()
    {
        fx->useVisa();
        QVERIFY(fx->connect());
    }

    // Runs pending deleteLater deletions now, so a closed window's frame is gone before the next
    // check or before the fixture is released.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        // CH1 on, CH2 off, single refresh and a 1000 ms interval are the defaults every test
        // starts from, and kCh1Rows assumes them.
        fx = std::make_unique<LinkFixture>(1);
        app().Settings.CH1Display = word(Word::WordOn);
        app().Settings.CH2Display = word(Word::WordOff);
        app().shell.RefreshType = QStringLiteral("Single");
        app().shell.RefreshInterval = 1000;
    }
    void cleanup()
    {
        // The modal runner is cleared first so that no dialog callback from the test runs during
        // teardown.
        setModalRunner({});
        // Frames are deleted and posted deletions flushed while fx still exists; the fixture is
        // released last.
        for (int i = 0; i < DataSheet::MeasSlots; ++i)
            if (QWidget *w = app().Sheet.MeasureForms[size_t(i)])
                delete static_cast<frmMeasure *>(w)->frame();
        flushDeletes();
        fx.reset();
    }

    void firstTickShowsNames()
    {
        // Opened without openItem, so no tick has run and the table stays empty until the clock is
        // advanced by hand.
        frmMeasure *w = ShowMeasureWindow(0);
        app().Sheet.MeasDocCount = 1;
        QVERIFY(w);
        QCOMPARE(w->MeasureView->topLevelItemCount(), 0); // empty until the first tick
        // WindowOpen is set by the first tick, not by ShowMeasureWindow.
        QVERIFY(!app().Sheet.MeasDocs[0].WindowOpen);
        fx->clock.advance(1);
        QVERIFY(app().Sheet.MeasDocs[0].WindowOpen);
        QCOMPARE(column(w, 0).first(), QStringLiteral("Vpp"));
        QCOMPARE(column(w, 0)[13], QStringLiteral("Period"));
        // There are eighteen rows, and every value is empty before any refresh.
        QCOMPARE(column(w, 1), QStringList(18, QString()));
        QVERIFY(w->OptionCH[0]->isChecked() && w->OptionCH[0]->isEnabled());
        QVERIFY(!w->OptionCH[1]->isEnabled());
        QVERIFY(!w->timer1().isActive()); // it rests: a change of the settings is noticed
        QCOMPARE(ShowMeasureWindow(0), w); // raised, not made again
    }

    // An option is enabled only while its channel is displayed. CH1 is checked whenever it is
    // displayed, CH2 only when CH1 is not, and neither is checked when no channel is displayed.
    void channelOptionsFollowDisplay_data()
    {
        QTest::addColumn<bool>("ch1");
        QTest::addColumn<bool>("ch2");
        QTest::addColumn<bool>("en1");
        QTest::addColumn<bool>("sel1");
        QTest::addColumn<bool>("en2");
        QTest::addColumn<bool>("sel2");
        QTest::newRow("both") << true << true << true << true << true << false;
        QTest::newRow("ch1 only") << true << false << true << true << false << false;
        QTest::newRow("ch2 only") << false << true << false << false << true << true;
        QTest::newRow("none") << false << false << false << false << false << false;
    }
    void channelOptionsFollowDisplay()
    {
        QFETCH(bool, ch1);
        QFETCH(bool, ch2);
        QFETCH(bool, en1);
        QFETCH(bool, sel1);
        QFETCH(bool, en2);
        QFETCH(bool, sel2);
        frmMeasure *w = openItem();
        app().Settings.CH1Display = word(ch1 ? Word::WordOn : Word::WordOff);
        app().Settings.CH2Display = word(ch2 ? Word::WordOn : Word::WordOff);
        // The window reads the new display words only once the notice has been delivered through
        // processEvents.
        noteSettingsChanged();
        QCoreApplication::processEvents();
        QCOMPARE(w->OptionCH[0]->isEnabled(), en1);
        QCOMPARE(w->OptionCH[0]->isChecked(), sel1);
        QCOMPARE(w->OptionCH[1]->isEnabled(), en2);
        QCOMPARE(w->OptionCH[1]->isChecked(), sel2);
    }

    // A single refresh with three judged items. Vpp within 0.5 to 1.0 V passes, Vrms with its
    // new-item limits fails over its limit, and frequency, invalid at these settings, fails with
    // no direction given.
    void singleRefreshOfCh1()
    {
        connectVisa();
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        doc.Items[MeasVpp].Enabled = true;
        doc.Items[MeasVpp].Under = 0.5;
        doc.Items[MeasVpp].Over = 1.0;
        doc.Items[MeasFrequency].Enabled = true;
        doc.Items[MeasVrms].Enabled = true;
        bool disabledDuringLoad = false;
        // The pump runs during the load. It records whether the button was disabled while a
        // transfer was busy, and it pumps the fixture's serial side once on the virtual clock.
        setPump([&] {
            if (app().transfer.TransferBusy && !w->cmdRefresh->isEnabled())
                disabledDuringLoad = true;
            fx->serial->pumpOnce(fx->clock);
        });
        w->cmdRefresh->click();

        // The button is disabled during the load and enabled again after it, and MeasBusy is
        // cleared at the end.
        QVERIFY(disabledDuringLoad);
        QVERIFY(w->cmdRefresh->isEnabled());
        QVERIFY(!app().measure.MeasBusy);
        QVERIFY(doc.HasData);
        QVERIFY(app().Sheet.Modified);
        // Exactly one source command is sent per refresh.
        QCOMPARE(countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL1"), 1);
        QCOMPARE(column(w, 1), kCh1Rows);
        // Info holds the channel, scale, time base and sample rate, then a date in brackets; the
        // date varies, so only its frame is checked.
        QVERIFY2(doc.Info.startsWith(QStringLiteral("CH1 1.00V  10.00us 33.33MSa  [Date:")), qPrintable(doc.Info));
        QVERIFY(doc.Info.contains(QStringLiteral("  [Date:")) && doc.Info.endsWith(QLatin1Char(']')));
        QCOMPARE(w->SettingLabel->text(), doc.Info);
        // The judged rows show limits and verdicts, and the record keeps them.
        QCOMPARE(w->MeasureView->topLevelItem(0)->text(2), QStringLiteral("500.000mV"));
        QCOMPARE(w->MeasureView->topLevelItem(0)->text(3), QStringLiteral("1.000V"));
        QCOMPARE(w->MeasureView->topLevelItem(0)->text(4), QStringLiteral("Pass"));
        // Row 7 shows Vrms and row 10 frequency, as their Result fields confirm below.
        QCOMPARE(w->MeasureView->topLevelItem(7)->text(4), QStringLiteral("Fail [Over Limit]"));
        QCOMPARE(w->MeasureView->topLevelItem(10)->text(4), QStringLiteral("Fail"));
        QCOMPARE(doc.Items[MeasFrequency].Result, QStringLiteral("Fail"));
        QCOMPARE(doc.Items[MeasVrms].Result, QStringLiteral("Fail [Over Limit]"));
        // Row 1 is not enabled, so its verdict cell stays empty.
        QCOMPARE(w->MeasureView->topLevelItem(1)->text(4), QString());
        QVERIFY(fx->fakeUi.messages().isEmpty());
    }

    // A reading whose reply holds no valid number (a word, a line that starts
    // with anything but a number, a NUL-led line, a mark, a value no row's
    // unit ladder writes) shows the one invalid mark "*****", is judged
    // "Fail" even where a zero would pass, and is exported so; a percent row
    // shows a reply holding "*" as it came. The other rows keep their
    // readings, and nothing is said.
    void invalidReadingsShowTheMark_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("shown");
        QTest::newRow("abc to Vmin") << QByteArray(":MEASURE:VMIN? CHANNEL1") << QByteArray("abc") << int(MeasVmin)
                                     << "*****";
        QTest::newRow("#~ to Vtop") << QByteArray(":MEASURE:VTOP? CHANNEL1") << QByteArray("#~1.000000e+00")
                                    << int(MeasVtop) << "*****";
        QTest::newRow("NUL-led to Vmax") << QByteArray(":MEASURE:VMAX? CHANNEL1")
                                         << QByteArray("\0\xff\x13\x9c" "3.670e-01", 13) << int(MeasVmax) << "*****";
        QTest::newRow("> to Vpp") << QByteArray(":MEASURE:VPP? CHANNEL1") << QByteArray(">7.350e-01") << int(MeasVpp)
                                  << "*****";
        QTest::newRow("10 MV to the rms") << QByteArray(":MEASURE:VRMS? CHANNEL1") << QByteArray("1e7")
                                          << int(MeasVrms) << "*****";
        QTest::newRow("junk to the frequency") << QByteArray(":MEASURE:FREQUENCY? CHANNEL1") << QByteArray("junk")
                                               << int(MeasFrequency) << "*****";
        // A zero frequency is invalid even though it parses as a number.
        QTest::newRow("zero frequency") << QByteArray(":MEASURE:FREQUENCY? CHANNEL1") << QByteArray("0.000e+00")
                                        << int(MeasFrequency) << "*****";
        QTest::newRow("abc to the period") << QByteArray(":MEASURE:PERIOD? CHANNEL1") << QByteArray("abc")
                                           << int(MeasPeriod) << "*****";
        QTest::newRow("abc to the overshoot") << QByteArray(":MEASURE:OVERSHOOT? CHANNEL1") << QByteArray("abc")
                                              << int(MeasVover) << "*****";
        QTest::newRow("< to the preshoot") << QByteArray(":MEASURE:PRESHOOT? CHANNEL1") << QByteArray("<5.000e-02")
                                           << int(MeasVpre) << "*****";
        QTest::newRow("* to the positive duty") << QByteArray(":MEASURE:PDUTYCYCLE? CHANNEL1") << QByteArray("*")
                                                << int(MeasDutyPos) << "*";
        // A number with anything after it is no reading: never the number
        // read from its start.
        QTest::newRow("12abc to the rms") << QByteArray(":MEASURE:VRMS? CHANNEL1") << QByteArray("12abc")
                                          << int(MeasVrms) << "*****";
        QTest::newRow("a unit to Vpp") << QByteArray(":MEASURE:VPP? CHANNEL1") << QByteArray("7.350e-01V")
                                       << int(MeasVpp) << "*****";
        QTest::newRow("junk after Vmax") << QByteArray(":MEASURE:VMAX? CHANNEL1") << QByteArray("5.000e-01xyz")
                                         << int(MeasVmax) << "*****";
        QTest::newRow("a percent sign to the overshoot") << QByteArray(":MEASURE:OVERSHOOT? CHANNEL1")
                                                         << QByteArray("12.5%") << int(MeasVover) << "*****";
        // Only the instrument's own mark of no value shows as it came.
        QTest::newRow("**** to the negative duty") << QByteArray(":MEASURE:NDUTYCYCLE? CHANNEL1") << QByteArray("****")
                                                   << int(MeasDutyNeg) << "****";
        // "12*" is neither a number nor exactly the instrument's mark, so it becomes "*****".
        QTest::newRow("12* to the negative duty") << QByteArray(":MEASURE:NDUTYCYCLE? CHANNEL1") << QByteArray("12*")
                                                  << int(MeasDutyNeg) << "*****";
    }
    // Each row injects one text reply. Vavg, given the same wide limits, must still pass, which
    // shows that only the faulted item was affected.
    void invalidReadingsShowTheMark()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(int, item);
        QFETCH(QString, shown);
        connectVisa();
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        // Both items get limits of -1e12 to 1e12, so only an invalid reading can fail them and no
        // actual value can.
        for (int i : {item, int(MeasVavg)}) {
            doc.Items[i].Enabled = true;
            doc.Items[i].Under = -1e12; // a zero would pass
            doc.Items[i].Over = 1e12;
        }
        Qm4100Sim::Faults faults;
        faults.textReplyTo.insert(query, reply);
        fx->sim.setFaults(faults);
        w->cmdRefresh->click();

        QVERIFY(doc.HasData);
        QCOMPARE(doc.Items[item].Value, shown);
        QCOMPARE(doc.Items[item].Result, QStringLiteral("Fail"));
        int row = -1;
        QStringList expected = kCh1Rows;
        // Finds the window row that shows the item, because row order differs from item index
        // order.
        for (int r = 0; r < MeasCount; ++r)
            if (measIndexOfRow(r) == item)
                row = r;
        QVERIFY(row >= 0);
        expected[row] = shown;
        QCOMPARE(column(w, 1), expected);
        QCOMPARE(w->MeasureView->topLevelItem(row)->text(4), QStringLiteral("Fail"));
        QCOMPARE(doc.Items[MeasVavg].Result, QStringLiteral("Pass"));
        const QString exported = QString::fromUtf8(MeasureExportText(doc));
        QVERIFY2(exported.contains(measNameOfIndex(item) + u'\t' + shown + u'\t'), qPrintable(exported));
        QVERIFY2(exported.contains(QStringLiteral("\tFail\r\n")), qPrintable(exported));
        QVERIFY(!exported.contains(QStringLiteral("??.???")));
        QVERIFY(fx->fakeUi.messages().isEmpty());
    }

    // An info value whose reply holds no valid number shows the invalid
    // mark in the info line, never a zero or another text; so does the time
    // base when the trigger mode is no mode (which time base is the
    // channel's is unknown). The readings still come in.
    void invalidInfoValuesShowTheMark_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("info");
        const QString date = QStringLiteral("  [Date:");
        // The time base field shows the mark while the scale and the sample rate keep their
        // values.
        QTest::newRow("junk time base") << QByteArray(":TIMEBASE:SCALE?") << QByteArray("junk")
                                        << "CH1 1.00V  ***** 33.33MSa" + date;
        QTest::newRow("NUL-led time base") << QByteArray(":TIMEBASE:SCALE?")
                                           << QByteArray("\0\xff\x13\x9c#5.000e-04", 14)
                                           << "CH1 1.00V  ***** 33.33MSa" + date;
        QTest::newRow("abc scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("abc")
                                   << "CH1 *****  10.00us 33.33MSa" + date;
        QTest::newRow("marked scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray(">1.000e+00")
                                      << "CH1 *****  10.00us 33.33MSa" + date;
        QTest::newRow("10 MV scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("1e7")
                                     << "CH1 *****  10.00us 33.33MSa" + date;
        QTest::newRow("junk rate") << QByteArray(":ACQUIRE:SAMP? CHANNEL1") << QByteArray("junk")
                                   << "CH1 1.00V  10.00us *****" + date;
        // A zero sample rate is invalid, like junk.
        QTest::newRow("zero rate") << QByteArray(":ACQUIRE:SAMP? CHANNEL1") << QByteArray("0")
                                   << "CH1 1.00V  10.00us *****" + date;
        QTest::newRow("junk trigger mode") << QByteArray(":TRIGGER:MODE?") << QByteArray("junk")
                                           << "CH1 1.00V  ***** 33.33MSa" + date;
        // A valid number followed by junk is refused whole, as it is for the readings.
        QTest::newRow("time base with junk after it") << QByteArray(":TIMEBASE:SCALE?") << QByteArray("1e-5abc")
                                         << "CH1 1.00V  ***** 33.33MSa" + date;
        QTest::newRow("scale with junk after it") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("5.000e-01xyz")
                                                  << "CH1 *****  10.00us 33.33MSa" + date;
        QTest::newRow("scale with a unit") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("500mV")
                                           << "CH1 *****  10.00us 33.33MSa" + date;
        QTest::newRow("rate with a unit") << QByteArray(":ACQUIRE:SAMP? CHANNEL1") << QByteArray("3.333e+07Sa")
                                          << "CH1 1.00V  10.00us *****" + date;
    }

    // The run state the transfer asks first: any word but "STOP" is the
    // instrument running, and the readings come in; a reply that is no run
    // state ends the refresh with one message naming it, in the language in
    // force, and the window keeps its readings.
    void runStateOfTheRefresh_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("told"); // empty: taken
        // Each case runs in English (1) and in Chinese (0). The four run words are taken, and
        // "****" and "RUN NOW" are refused with the text in that language.
        for (int lang : {1, 0}) {
            const char *l = lang ? "English" : "Chinese";
            for (const char *running : {"WAIT", "AUTO", "T'D", "STOP"})
                QTest::addRow("%s, %s", running, l) << lang << QByteArray(running) << QString();
            const QString told = lang ? QStringLiteral("The setting \"Running Control Run|Stop\" could not be read: "
                                                       "the instrument's reply is not valid. The refresh was stopped "
                                                       "and the window was not changed.")
                                      : QStringLiteral("无法读取设置“运行控制 运行|停止”：仪器的应答无效。刷新已停止，窗口内容未更改。");
            for (const char *invalid : {"****", "RUN NOW"})
                QTest::addRow("%s, %s", invalid, l) << lang << QByteArray(invalid) << told;
        }
    }
    void runStateOfTheRefresh()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, status);
        QFETCH(QString, told);
        // Both LanguageIndex and ApplyLanguage are set, so the message and the display words both
        // follow the language under test.
        app().texts.LanguageIndex = lang;
        ApplyLanguage(lang);
        app().Settings.CH1Display = word(Word::WordOn); // in the language's words
        app().Settings.CH2Display = word(Word::WordOff);
        connectVisa();
        frmMeasure *w = openItem();
        Qm4100Sim::Faults faults;
        // Only the first query of the refresh is faulted, so a refused status stops the refresh
        // before any other line goes out.
        faults.textReplyTo.insert(":TRIGGER:STATUS?", status);
        fx->sim.setFaults(faults);
        w->cmdRefresh->click();

        const MeasDoc &doc = app().Sheet.MeasDocs[0];
        if (told.isEmpty()) {
            QVERIFY(doc.HasData);
            QCOMPARE(column(w, 1), kCh1Rows);
            QVERIFY(fx->fakeUi.messages().isEmpty());
            return;
        }
        // When the status is refused, no data is stored and the values stay empty. Only
        // ":TRIGGER:STATUS?" was sent, one message is shown and the link stays connected.
        QVERIFY(!doc.HasData);
        QCOMPARE(column(w, 1), QStringList(18, QString()));
        QCOMPARE(fx->lines(), QList<QByteArray>{":TRIGGER:STATUS?"});
        QCOMPARE(fx->fakeUi.messages().size(), 1);
        QCOMPARE(fx->fakeUi.messages().first().text, told);
        QVERIFY(app().link.LinkConnected);
    }
    // Each row injects one reply into an info query. The readings still match kCh1Rows and the
    // label mirrors doc.Info.
    void invalidInfoValuesShowTheMark()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(QString, info);
        connectVisa();
        frmMeasure *w = openItem();
        Qm4100Sim::Faults faults;
        faults.textReplyTo.insert(query, reply);
        fx->sim.setFaults(faults);
        w->cmdRefresh->click();

        const MeasDoc &doc = app().Sheet.MeasDocs[0];
        QVERIFY(doc.HasData);
        QVERIFY2(doc.Info.startsWith(info), qPrintable(doc.Info));
        QCOMPARE(w->SettingLabel->text(), doc.Info);
        QCOMPARE(column(w, 1), kCh1Rows);
        QVERIFY(fx->fakeUi.messages().isEmpty());
    }

    // With CH2 displayed alone in both the simulator and the settings, the refresh sends one
    // CHANNEL2 source command and the info line begins with "CH2 ".
    void ch2OnlyRequestsKind2()
    {
        connectVisa();
        // The simulator's display state is changed directly through handle so that its replies
        // agree with the settings set next.
        fx->sim.handle(":CHANNEL1:DISPLAY OFF", Qm4100Sim::Framing::VisaUsb);
        fx->sim.handle(":CHANNEL2:DISPLAY ON", Qm4100Sim::Framing::VisaUsb);
        app().Settings.CH1Display = word(Word::WordOff);
        app().Settings.CH2Display = word(Word::WordOn);
        frmMeasure *w = openItem();
        // The log is cleared so that only the refresh's lines are counted.
        fx->sim.clearLog();
        w->cmdRefresh->click();
        QCOMPARE(countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL2"), 1);
        QVERIFY(app().Sheet.MeasDocs[0].Info.startsWith(QStringLiteral("CH2 ")));
    }

    void refreshesKeepTheRowPictures()
    {
        // Every refresh fills the table anew; the rows show the pictures the
        // table showed before, not fresh copies of them (each copy would stay
        // behind in the toolkit's pixmap cache).
        connectVisa();
        frmMeasure *w = openItem();
        // cacheKey identifies a pixmap's data, so equal keys across refreshes mean the same
        // pictures were reused.
        auto iconKeys = [w] {
            QList<qint64> keys;
            for (int r = 0; r < w->MeasureView->topLevelItemCount(); ++r)
                keys << w->MeasureView->topLevelItem(r)->icon(0).cacheKey();
            return keys;
        };
        w->cmdRefresh->click();
        const QList<qint64> first = iconKeys();
        QCOMPARE(first.size(), 18);
        QCOMPARE(QSet<qint64>(first.begin(), first.end()).size(), 18); // a picture of its own per row
        QVERIFY(!w->MeasureView->topLevelItem(0)->icon(0).isNull());
        w->cmdRefresh->click();
        QCOMPARE(countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL1"), 2);
        // After a second refresh, with two source commands in the log, every row still shows the
        // same picture keys.
        QCOMPARE(iconKeys(), first);
    }

    // An instrument that stops answering after a good refresh: the next
    // refresh ends at the first reply that does not come (one time-out,
    // nothing asked after it), the item keeps its readings, verdicts, info
    // line and flags, the sheet is not modified, the user is told once and
    // the link is lost (its lamp red), over either link.
    void silentInstrumentKeepsTheReadings_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial") << true;
        QTest::newRow("visa") << false;
    }
    void silentInstrumentKeepsTheReadings()
    {
        QFETCH(bool, serial);
        if (serial)
            fx->useSerial();
        else
            fx->useVisa();
        QVERIFY(fx->connect());
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        doc.Items[MeasVpp].Enabled = true;
        doc.Items[MeasVpp].Under = 0.5;
        doc.Items[MeasVpp].Over = 1.0;
        w->cmdRefresh->click();
        QCOMPARE(column(w, 1), kCh1Rows);
        // A copy of the item taken before the silent refresh, used to check field by field that
        // nothing changed.
        const MeasDoc before = doc;
        const QStringList verdicts = column(w, 4);
        const QString info = w->SettingLabel->text();
        // Modified is cleared so that any write by the failed refresh would show.
        app().Sheet.Modified = false;
        fx->sim.clearLog();
        Qm4100Sim::Faults silent;
        silent.silentFromQuery = 3; // the trigger state and mode come, the scale does not
        fx->sim.setFaults(silent);
        const qint64 t0 = fx->clock.nowMs();
        w->cmdRefresh->click();

        // Exactly three lines: nothing is asked after the scale query that gets no answer.
        QCOMPARE(fx->lines(), (QList<QByteArray>{":TRIGGER:STATUS?", ":TRIGGER:MODE?", ":CHANNEL1:SCALE?"}));
        const qint64 took = fx->clock.nowMs() - t0;
        // Elapsed virtual time is bounded for each link, so a refresh that kept waiting after the
        // silence fails here.
        QVERIFY2(took < (serial ? 5000 : 11000), qPrintable(QString::number(took)));
        for (int i = 0; i < MeasCount; ++i) {
            QCOMPARE(doc.Items[i].Value, before.Items[i].Value);
            QCOMPARE(doc.Items[i].Result, before.Items[i].Result);
        }
        QCOMPARE(doc.Info, before.Info);
        QVERIFY(doc.HasData);
        QVERIFY(!app().Sheet.Modified);
        QCOMPARE(column(w, 1), kCh1Rows);
        QCOMPARE(column(w, 4), verdicts);
        QCOMPARE(w->SettingLabel->text(), info);
        QCOMPARE(fx->fakeUi.messages().size(), 1);
        QCOMPARE(fx->fakeUi.messages().at(0).text, QStringLiteral("Can't Read data from Device!"));
        QVERIFY(!app().link.LinkConnected);
        // After the loss, the off lamp is shown and the on lamp is hidden.
        QVERIFY(app().link.LampOffVisible && !app().link.LampOnVisible);
        QVERIFY(w->cmdRefresh->isEnabled());
    }

    // Three refusals in turn: not connected, a waveform auto refresh already running, and no
    // channel displayed.
    void refusedRefreshes()
    {
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        // Not connected: the message, nothing loaded, the button restored.
        w->cmdRefresh->click();
        QCOMPARE(fx->fakeUi.messages().size(), 1);
        QCOMPARE(fx->fakeUi.messages()[0].text, QStringLiteral("Please Connect Oscilloscope First!"));
        QCOMPARE(fx->fakeUi.messages()[0].icon, MsgIcon::Exclamation);
        QVERIFY(!doc.HasData && !app().Sheet.Modified);
        QVERIFY(w->cmdRefresh->isEnabled() && !w->showsStopPictures());
        // A waveform window refreshing continuously: the click does nothing at all.
        fx->fakeUi.clear();
        // MeasRefreshActive is cleared first, so the check below shows that the click did not
        // start a refresh.
        app().measure.MeasRefreshActive = false;
        app().measure.AutoRefresh.WaveAutoRefreshOn = true;
        w->cmdRefresh->click();
        QVERIFY(fx->fakeUi.messages().isEmpty());
        QVERIFY(!app().measure.MeasRefreshActive);
        // Cleared again so that the connected case below is not refused for the same reason.
        app().measure.AutoRefresh.WaveAutoRefreshOn = false;
        // Neither channel displayed: a connected refresh loads nothing.
        connectVisa();
        // CH1 off, with CH2 already off from init, leaves no channel to measure.
        app().Settings.CH1Display = word(Word::WordOff);
        noteSettingsChanged();
        QCoreApplication::processEvents();
        w->cmdRefresh->click();
        QVERIFY(!doc.HasData);
        QCOMPARE(countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL1"), 0);
    }

    // Only F5 without modifiers runs the refresh. With Shift, Ctrl or Alt the key does nothing,
    // which the test sees as no message.
    void f5RunsRefresh_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("messages");
        QTest::newRow("F5") << int(Qt::NoModifier) << 1;
        QTest::newRow("Shift+F5") << int(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+F5") << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+F5") << int(Qt::AltModifier) << 0;
    }
    void f5RunsRefresh()
    {
        QFETCH(int, modifiers);
        QFETCH(int, messages);
        frmMeasure *w = openItem();
        QTest::keyClick(w, Qt::Key_F5, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(fx->fakeUi.messages().size(), messages); // not connected: the refresh's message
    }

    // Auto refresh runs for three loads, then the pump clicks Stop once the third load has ended.
    void continuousRefreshOnVirtualClock()
    {
        connectVisa();
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 1000;
        frmMeasure *w = openItem();
        QList<qint64> loadStarts;
        bool stopShown = false;
        int seen = 0;
        setPump([&] {
            // A new source line marks the start of a load. The pump records its virtual time and
            // whether the button showed its stop pictures at that moment.
            const int n = countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL1");
            if (n > seen) {
                seen = n;
                loadStarts << fx->clock.nowMs();
                stopShown = stopShown || w->showsStopPictures();
            }
            // After the third load, once no transfer is busy and the item is still refreshing, the
            // click acts as Stop.
            if (seen == 3 && !app().transfer.TransferBusy && app().Sheet.MeasDocs[0].Refreshing)
                w->cmdRefresh->click(); // Stop
            fx->serial->pumpOnce(fx->clock);
        });
        w->cmdRefresh->click();
        QCOMPARE(loadStarts.size(), 3);
        QVERIFY(stopShown);
        // A load starts one interval after the previous load ended: never sooner.
        for (int i = 1; i < loadStarts.size(); ++i)
            QVERIFY2(loadStarts[i] - loadStarts[i - 1] > 1000, qPrintable(QString::number(loadStarts[i] - loadStarts[i - 1])));
        QVERIFY(!w->showsStopPictures());
        QVERIFY(!app().Sheet.MeasDocs[0].Refreshing);
        // Stop clears Refreshing, the auto refresh flag and timer2, and keeps the data already
        // loaded.
        QVERIFY(!app().measure.AutoRefresh.MeasAutoRefreshOn);
        QVERIFY(!w->timer2().isActive());
        QVERIFY(app().Sheet.MeasDocs[0].HasData);
    }

    // Two windows in auto refresh. B's click takes over from A, and while B loads, A keeps its
    // stop pictures and both items stay Refreshing. A later click on A ends both.
    void secondWindowTakesOverContinuousRefresh()
    {
        connectVisa();
        app().shell.RefreshType = QStringLiteral("Auto");
        frmMeasure *a = openItem(0);
        frmMeasure *b = openItem(1, QStringLiteral("Measure1"));
        MeasDoc &da = app().Sheet.MeasDocs[0];
        MeasDoc &db = app().Sheet.MeasDocs[1];
        bool clickedB = false, clickedA = false, aWaitedUnderneath = false;
        int pumps = 0;
        setPump([&] {
            // Idle means neither the transfer nor the measure is busy, so each click lands between
            // loads.
            const bool idle = !app().transfer.TransferBusy && !app().measure.MeasBusy;
            if (!clickedB && idle && da.HasData) {
                clickedB = true;
                b->cmdRefresh->click(); // stops A's loads, starts B's
            } else if (clickedB && !clickedA && idle && db.HasData) {
                aWaitedUnderneath = a->showsStopPictures() && da.Refreshing && db.Refreshing;
                clickedA = true;
                a->cmdRefresh->click(); // a Stop: ends both
            }
            if (++pumps > 50000)
                app().measure.AutoRefresh.MeasAutoRefreshOn = false; // guard against a hang
            fx->serial->pumpOnce(fx->clock);
        });
        a->cmdRefresh->click();
        QVERIFY(pumps <= 50000);
        QVERIFY(clickedA && clickedB);
        QVERIFY(aWaitedUnderneath);
        // At least one source line for A's load and one for B's.
        QVERIFY(countLines(fx->lines(), ":MEASURE:SOURCE CHANNEL1") >= 2); // A's, then B's
        for (frmMeasure *w : {a, b})
            QVERIFY(!w->showsStopPictures() && w->cmdRefresh->isEnabled());
        QVERIFY(!da.Refreshing && !db.Refreshing);
        QVERIFY(!app().measure.AutoRefresh.MeasAutoRefreshOn);
    }

    // The link is dropped at the 50th pump if no transfer is busy then. The auto refresh must end
    // before the 5000-pump guard, with the stop pictures gone and Refreshing false.
    void continuousRefreshEndsWhenLinkLost()
    {
        connectVisa();
        app().shell.RefreshType = QStringLiteral("Auto");
        frmMeasure *w = openItem();
        int pumps = 0;
        setPump([&] {
            if (++pumps == 50 && !app().transfer.TransferBusy)
                app().link.LinkConnected = 0;
            if (pumps > 5000)
                app().measure.AutoRefresh.MeasAutoRefreshOn = false; // guard against a hang
            fx->serial->pumpOnce(fx->clock);
        });
        w->cmdRefresh->click();
        QVERIFY(pumps < 5000);
        QVERIFY(!w->showsStopPictures());
        QVERIFY(!app().Sheet.MeasDocs[0].Refreshing);
    }

    // Closing the window from the pump during auto refresh ends the refresh and clears every flag.
    // The frame itself goes only when pending deletions run.
    void closeDuringContinuousRefresh()
    {
        connectVisa();
        app().shell.RefreshType = QStringLiteral("Auto");
        frmMeasure *w = openItem();
        // A QPointer becomes null when the frame is destroyed, which lets the test see when the
        // deferred delete happens.
        QPointer<QWidget> frame = w->frame();
        bool closed = false;
        int pumps = 0;
        setPump([&] {
            // The close is tried only between loads, because CloseMeasureWindow refuses while
            // MeasBusy or TransferBusy is set.
            if (!closed && app().Sheet.MeasDocs[0].HasData && !app().transfer.TransferBusy && !app().measure.MeasBusy)
                closed = CloseMeasureWindow(0);
            if (++pumps > 20000)
                app().measure.AutoRefresh.MeasAutoRefreshOn = false; // guard against a hang
            fx->serial->pumpOnce(fx->clock);
        });
        w->cmdRefresh->click(); // returns once the close has ended the refresh
        QVERIFY(closed);
        QVERIFY(!app().Sheet.MeasDocs[0].WindowOpen);
        QVERIFY(!app().Sheet.MeasDocs[0].Refreshing);
        QVERIFY(!app().measure.AutoRefresh.MeasAutoRefreshOn);
        QVERIFY(!app().measure.MeasRefreshActive);
        QVERIFY(!measureWindow(0));
        QVERIFY(frame); // still there while its handler ran
        flushDeletes();
        QVERIFY(!frame);
    }

    // The refresh button follows the pointer set through MouseControl. Cursor 11 shows the wait
    // cursor on the next mouse move over the button, and cursor 0 removes the button's own cursor.
    void refreshButtonTakesTheScreenPointer()
    {
        frmMeasure *w = openItem();
        const auto moveOver = [w] {
            // Sends a mouse move straight to the button so that it picks up the current pointer
            // without a real mouse.
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->cmdRefresh->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w->cmdRefresh, &move);
        };
        MouseControl::setCursor(11); // the hourglass
        moveOver();
        QCOMPARE(w->cmdRefresh->cursor().shape(), Qt::WaitCursor);
        MouseControl::setCursor(0);
        moveOver();
        QVERIFY(!w->cmdRefresh->testAttribute(Qt::WA_SetCursor)); // the default pointer again
    }

    // Closing is refused while either MeasBusy or TransferBusy is set, and the window stays
    // registered. With both clear it closes and WindowOpen goes false.
    void closeRefusedWhileBusy()
    {
        frmMeasure *w = openItem();
        app().measure.MeasBusy = true;
        QVERIFY(!CloseMeasureWindow(0));
        app().measure.MeasBusy = false;
        app().transfer.TransferBusy = true;
        QVERIFY(!CloseMeasureWindow(0));
        QCOMPARE(measureWindow(0), w);
        app().transfer.TransferBusy = false;
        QVERIFY(CloseMeasureWindow(0));
        QVERIFY(!app().Sheet.MeasDocs[0].WindowOpen);
    }

    void insideMainWindow()
    {
        // With a main form set, the window opens as the only subwindow of its MDI area, titled
        // with the item's name. Closing removes it once deletions are flushed.
        frmMain main;
        app().shell.MainForm = &main;
        frmMeasure *w = openItem(2, QStringLiteral("Measure2"));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList()[0]->widget(), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Measure2"));
        QVERIFY(CloseMeasureWindow(2));
        flushDeletes();
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    }

    // --- limits dialog from the window --------------------------------------

    void limitsDialogOkRedraws()
    {
        // OK in the limits dialog stores the new limit and redraws the row. An over limit of 3 V
        // against the value 3.28V shows "3.000V" and fails over the limit, and the sheet is marked
        // modified.
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        doc.HasData = true;
        doc.Items[MeasVpp].Value = QStringLiteral("3.28V");
        QString caption;
        // The modal runner receives the dialog, and the callback sets its controls and closes it
        // with a button.
        setModalRunner([&](QDialog &d) {
            auto &dlg = static_cast<frmPassFailed &>(d);
            caption = dlg.windowTitle();
            fx->clock.advance(1);
            QCOMPARE(dlg.MTypeCombo->currentText(), QStringLiteral("Vpp"));
            QVERIFY(!dlg.EnabledChk->isChecked());
            dlg.EnabledChk->click();
            dlg.OverUnit->setCurrentIndex(2); // "V"
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so
            // the signal is emitted by hand for the dialog to react as if the user had picked.
            emit dlg.OverUnit->activated(2);
            dlg.OverNum->setText(QStringLiteral("3"));
            dlg.OKButton->click();
        });
        w->cmdPassFailed->click();
        QCOMPARE(caption, QStringLiteral("Pass & Fail Setting [Measure0]"));
        QVERIFY(app().shell.DialogOK);
        QVERIFY(doc.Items[MeasVpp].Enabled);
        QCOMPARE(doc.Items[MeasVpp].Over, 3.0);
        QCOMPARE(w->MeasureView->topLevelItem(0)->text(3), QStringLiteral("3.000V"));
        QCOMPARE(w->MeasureView->topLevelItem(0)->text(4), QStringLiteral("Fail [Over Limit]"));
        QVERIFY(app().Sheet.Modified);
    }

    void limitsDialogCancelKeepsTable()
    {
        // Cancel leaves DialogOK false, Vpp disabled and the table untouched, with the caption in
        // Chinese.
        frmMeasure *w = openItem();
        app().texts.LanguageIndex = 0;
        QString caption;
        setModalRunner([&](QDialog &d) {
            auto &dlg = static_cast<frmPassFailed &>(d);
            caption = dlg.windowTitle();
            fx->clock.advance(1);
            dlg.EnabledChk->click();
            dlg.CancelButton->click();
        });
        w->MeasureView->clear(); // a redraw would fill it again
        w->cmdPassFailed->click();
        QCOMPARE(caption, QStringLiteral("通过&失败设置 [Measure0]"));
        QVERIFY(!app().shell.DialogOK);
        QCOMPARE(w->MeasureView->topLevelItemCount(), 0);
        QVERIFY(!app().Sheet.MeasDocs[0].Items[MeasVpp].Enabled);
    }

    // --- export ---------------------------------------------------------------

    void exportThroughSaveDialog()
    {
        // Export writes exactly the bytes of MeasureExportText and leaves Modified false. Cancel
        // writes nothing and shows nothing, and an unwritable path gives a critical message
        // carrying the system's error text.
        frmMeasure *w = openItem();
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        doc.Info = QStringLiteral("CH1 info");
        doc.Items[MeasVpp].Value = QStringLiteral("1.00V");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        fx->fakeUi.answerFile(path);
        w->cmdExport->click();
        QCOMPARE(fx->fakeUi.fileDialogs().size(), 1);
        const FileDialogRequest &req = fx->fakeUi.fileDialogs()[0].request;
        QCOMPARE(req.title, QStringLiteral("Export File"));
        // The filter list begins with the Excel entry and no default suffix is set on the dialog;
        // the suffix is added from the chosen filter, as exportNames shows.
        QVERIFY(req.filter.startsWith(QStringLiteral("Microsoft Excel Files (*.xls)")));
        QVERIFY(req.defaultSuffix.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), MeasureExportText(doc));
        QVERIFY(!app().Sheet.Modified);

        // Cancelled: nothing written, no message.
        fx->fakeUi.cancelFile();
        w->cmdExport->click();
        QVERIFY(fx->fakeUi.messages().isEmpty());
        // Not writable: the system's error with the critical icon.
        fx->fakeUi.answerFile(dir.filePath(QStringLiteral("missing/out.xls")));
        w->cmdExport->click();
        QCOMPARE(fx->fakeUi.messages().size(), 1);
        QCOMPARE(fx->fakeUi.messages()[0].icon, MsgIcon::Critical);
        QVERIFY(!fx->fakeUi.messages()[0].text.isEmpty());
    }

    // The file written: a name typed without a suffix gets the chosen
    // filter's (none for all files); a suffix typed stays.
    void exportNames_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter"); // index in the dialog's list
        QTest::addColumn<QString>("written");
        // Filter indices 0, 1 and 2 add .xls, .txt and no suffix, and a non-ASCII name is written
        // as typed.
        QTest::newRow("english, Excel") << 1 << "m" << 0 << "m.xls";
        QTest::newRow("chinese, Excel") << 0 << "测量" << 0 << "测量.xls";
        QTest::newRow("chinese, text") << 0 << "m" << 1 << "m.txt";
        QTest::newRow("all files") << 1 << "m" << 2 << "m";
        QTest::newRow("suffix typed") << 1 << "m.dat" << 1 << "m.dat";
    }
    void exportNames()
    {
        QFETCH(int, lang);
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        frmMeasure *w = openItem();
        app().texts.LanguageIndex = lang;
        MeasDoc &doc = app().Sheet.MeasDocs[0];
        doc.Info = QStringLiteral("CH1 info");
        doc.Items[MeasVpp].Value = QStringLiteral("1.00V");
        QTemporaryDir dir;
        // The file dialog answers with the typed path and the filter index chosen.
        fx->fakeUi.answerFile(dir.filePath(typed), filter);
        w->cmdExport->click();
        QVERIFY(fx->fakeUi.messages().isEmpty());
        // Exactly one file exists afterwards, under the expected name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), MeasureExportText(doc));
    }

    // --- captions -------------------------------------------------------------

    void captions_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QStringList>("texts"); // refresh, export, pass/fail, then the tips
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("english") << 1
                                 << QStringList{" Refresh", "Export", "Pass | Fail  ", "Refresh Data(F5)", "Output", "Pass&Fail"}
                                 << QStringList{"Type", "Value", "Under Limit", "Over Limit", "Pass&Fail"} << "Vpp";
        QTest::newRow("chinese") << 0
                                 << QStringList{" 更新 .", "导出 .", "通过 | 失败 .  ", "更新数据(F5)", "输出", "通过&失败"}
                                 << QStringList{"类型", "值", "下限", "上限", "通过&失败"} << "峰峰值";
    }
    void captions()
    {
        QFETCH(int, lang);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, headers);
        QFETCH(QString, firstName);
        // Both windows open in the other language first, so every caption checked must have been
        // changed by the ApplyLanguage below.
        ApplyLanguage(1 - lang);
        frmMeasure *w1 = openItem(0);
        frmMeasure *w2 = openItem(1, QStringLiteral("Measure1"));
        // Item 1 gets an enabled Vpp with a value, so its verdict text is redrawn in the new
        // language.
        app().Sheet.MeasDocs[1].HasData = true;
        app().Sheet.MeasDocs[1].Items[MeasVpp].Value = QStringLiteral("1.00V");
        app().Sheet.MeasDocs[1].Items[MeasVpp].Enabled = true;
        app().texts.LanguageIndex = lang;
        ApplyLanguage(lang); // captions of every open window, rows drawn again
        for (frmMeasure *w : {w1, w2}) {
            QCOMPARE(w->cmdRefresh->text(), texts[0]);
            QCOMPARE(w->cmdExport->text(), texts[1]);
            QCOMPARE(w->cmdPassFailed->text(), texts[2]);
            QCOMPARE(w->cmdRefresh->toolTip(), texts[3]);
            QCOMPARE(w->cmdExport->toolTip(), texts[4]);
            QCOMPARE(w->cmdPassFailed->toolTip(), texts[5]);
            for (int c = 0; c < 5; ++c)
                QCOMPARE(w->MeasureView->headerItem()->text(c), headers[c]);
            QCOMPARE(w->MeasureView->topLevelItem(0)->text(0), firstName);
            QCOMPARE(w->OptionCH[0]->text(), QStringLiteral("CH1"));
        }
        // The judged row's verdict uses the over-limit text of the language in force.
        QCOMPARE(w2->MeasureView->topLevelItem(0)->text(4), verdictTexts(lang).overLimit);
        // Language 2 changes nothing and draws nothing.
        w1->MeasureView->clear();
        LoadAllMeasureWindowTexts(2);
        LoadMeasureWindowTexts(0, 2);
        QCOMPARE(w1->cmdRefresh->text(), texts[0]);
        QCOMPARE(w1->MeasureView->topLevelItemCount(), 0);
        // The one-window loader leaves the rows alone.
        LoadMeasureWindowTexts(0, 1 - lang);
        QCOMPARE(w1->MeasureView->topLevelItemCount(), 0);
        // The caption changed back, which shows that this loader updates texts without filling the
        // rows.
        QVERIFY(w1->cmdRefresh->text() != texts[0]);
    }
};

QTEST_MAIN(TestFrmMeasure)
#include "tst_frmmeasure.moc"
