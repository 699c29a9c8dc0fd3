// A library that ends the program with exit() from inside its event loop
// (the session manager's ICE library, the toolkit when the X connection
// breaks) ends it with the status it gave and no signal, whatever the
// program had open: nothing the C library destroys at exit() takes a window
// with it. The program runs as itself, in a process of its own (the probe
// started below), on the simulated instrument.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramExit : public QObject {
    Q_OBJECT
private slots:
    void exitEndsWithItsStatus_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("connect");
        for (const char *dialog : {"none", "open", "escaped"})
            for (bool connect : {false, true})
                QTest::addRow("file dialog %s, %s", dialog, connect ? "connected over USB" : "not connected")
                    << QString::fromLatin1(dialog) << connect;
    }
    void exitEndsWithItsStatus()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, connect);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        // Under the sanitizers: memory the program keeps for its life is not
        // a leak once exit() has ended it; anything else they find is.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        QProcess probe;
        probe.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--dialog=") + dialog, QStringLiteral("--code=7")};
        if (connect)
            args << QStringLiteral("--connect");
        probe.start(QStringLiteral(KELVO_EXITPROBE_BINARY), args);
        QVERIFY2(probe.waitForStarted(), qPrintable(probe.errorString()));
        QVERIFY2(probe.waitForFinished(120000), "the program did not end");
        const QByteArray said = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by a signal (%1)\n%2").arg(probe.exitCode()).arg(QString::fromLocal8Bit(said))));
        QVERIFY2(probe.exitCode() == 7,
                 qPrintable(QStringLiteral("status %1\n%2").arg(probe.exitCode()).arg(QString::fromLocal8Bit(said))));
    }
};

QTEST_GUILESS_MAIN(TestProgramExit)
#include "tst_programexit.moc"
