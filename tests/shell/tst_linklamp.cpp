// The link's lamp in the loaded main window tells the truth while the user
// reads of a failure, on every link (the serial-port control, a VISA USB
// resource, a VISA serial resource): once the link is lost, the lamp is off
// before the message of that loss opens. A download whose reply never comes
// ("Can't Read data from Device!"), and a Disconnect that cuts an upload short
// (the message that the instrument holds only part of the settings).
#include "shell/exchangefixture.h"

#include "controller/frmctrllist.h"

#include <QLabel>
#include <QToolButton>

class TestLinkLamp : public QObject {
    Q_OBJECT
private slots:
    void theLampIsOffBeforeTheMessage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("disconnect"); // else the instrument falls silent
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("told");
        const QString silent[] = {QStringLiteral("不能读取设备数据！"), QStringLiteral("Can't Read data from Device!")};
        const QString cut[] = {QStringLiteral("上传已中断：仪器现在只保存了部分设置。"),
                               QStringLiteral("The upload was cut short: the instrument now holds only part of the settings.")};
        for (const char *link : {"serial control", "visa usb", "visa serial"}) {
            for (int lang : {1, 0}) {
                const char *in = lang ? "English" : "Chinese";
                QTest::addRow("%s, a download's reply never comes (%s)", link, in)
                    << QString::fromLatin1(link) << false << lang << silent[lang];
                QTest::addRow("%s, Disconnect during an upload (%s)", link, in)
                    << QString::fromLatin1(link) << true << lang << cut[lang];
            }
        }
    }
    void theLampIsOffBeforeTheMessage()
    {
        QFETCH(QString, link);
        QFETCH(bool, disconnect);
        QFETCH(int, lang);
        QFETCH(QString, told);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        if (link != QLatin1String("serial control")) {
            f.useVisa(link == QLatin1String("visa usb") ? SimUsb1 : SimAsrl1);
            app().link.ResourceName = QString::fromLatin1(link == QLatin1String("visa usb") ? SimUsb1 : SimAsrl1);
            app().link.ResourceIndex = 1;
            setResourceChooser([&link](const QStringList &) {
                chooserAccepted(QString::fromLatin1(link == QLatin1String("visa usb") ? SimUsb1 : SimAsrl1));
            });
            QVERIFY(f.connect());
            QCOMPARE(app().link.IoType, 0);
        }
        QVERIFY(!f.main->lamp(true)->isHidden());
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        f.sim.clearLog();
        // What the lamps showed while the user read the message.
        QList<bool> onShownWhenTold;
        QList<bool> offShownWhenTold;
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            onShownWhenTold << !f.main->lamp(true)->isHidden();
            offShownWhenTold << !f.main->lamp(false)->isHidden();
        };
        const auto unhook = qScopeGuard([&f] { f.fakeUi.onMessage = {}; });
        if (disconnect) {
            bool pressed = false;
            f.atTurn = [&] {
                if (!pressed && app().transfer.TransferBusy && f.sim.lines().size() >= 10) {
                    pressed = true;
                    QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
                }
            };
            pane->cmdUpload()->click();
            QVERIFY(pressed);
        } else {
            Qm4100Sim::Faults faults = f.sim.faults();
            faults.silentFromQuery = 2;
            f.sim.setFaults(faults);
            pane->cmdDownload()->click();
        }
        f.atTurn = {};
        handlePendingEvents();
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, told);
        QCOMPARE(onShownWhenTold, QList<bool>{false});
        QCOMPARE(offShownWhenTold, QList<bool>{true});
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(f.main->lamp(true)->isHidden());
        QVERIFY(!f.main->lamp(false)->isHidden());
        setResourceChooser({});
    }
};

QTEST_MAIN(TestLinkLamp)
#include "tst_linklamp.moc"
