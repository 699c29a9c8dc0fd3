// What a reply answers, named for the user: the blocks by their own names in
// both languages (the setup block, each source's waveform block, the screen
// image); a waveform query of a source with no name, and a line this unit
// does not know, by themselves.
#include "values/replynames.h"

#include "app/appstate.h"
#include "texts/loadlanguage.h"

#include <QtTest>

class TestReplyNames : public QObject {
    Q_OBJECT
private slots:
    void init() { resetApp(); }

    void blocksAreNamed_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("setup") << ":SYSTEM:DATA?" << "Setup Data" << "设置数据";
        QTest::newRow("CH1") << ":WAVEFORM:DATA? CHANNEL1" << "CH1 Waveform Data" << "CH1 波形数据";
        QTest::newRow("CH2") << ":WAVEFORM:DATA? CHANNEL2" << "CH2 Waveform Data" << "CH2 波形数据";
        QTest::newRow("MATH") << ":WAVEFORM:DATA? MATH" << "MATH Waveform Data" << "MATH 波形数据";
        QTest::newRow("FFT") << ":WAVEFORM:DATA? FFT" << "FFT Waveform Data" << "FFT 波形数据";
        QTest::newRow("logic channels") << ":WAVEFORM:DATA? DIGITAL" << "LA Waveform Data" << "LA 波形数据";
        QTest::newRow("screen") << ":LCD:DATA?" << "Screen Image" << "屏幕图像";
        QTest::newRow("a source of no name") << ":WAVEFORM:DATA? D7" << ":WAVEFORM:DATA? D7"
                                             << ":WAVEFORM:DATA? D7";
        QTest::newRow("no source") << ":WAVEFORM:DATA?" << ":WAVEFORM:DATA?" << ":WAVEFORM:DATA?";
        QTest::newRow("a line of no name") << ":FUZZ:DATA? 3" << ":FUZZ:DATA? 3" << ":FUZZ:DATA? 3";
    }
    void blocksAreNamed()
    {
        QFETCH(QString, query);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        for (int lang : {1, 0}) {
            app().texts.LanguageIndex = lang;
            ApplyLanguage(lang);
            QCOMPARE(ReplyName(query), lang ? english : chinese);
        }
    }
};

QTEST_MAIN(TestReplyNames)
#include "tst_replynames.moc"
