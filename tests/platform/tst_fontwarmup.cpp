// The font configuration begun loading before the application object: the
// program's font comes out as it does without (Latin text in the system
// face, Chinese text in the CJK face), and waiting for the load is safe at
// any time.
#include "platform/fontwarmup.h"
#include "shell/mainmodule.h"
#include "support/facesof.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFontWarmUp : public QObject {
    Q_OBJECT
private slots:
    void theProgramFontComesOutAsWithout()
    {
        const QString cjk = QStringLiteral("Noto Sans CJK SC");
        QVERIFY(QFontDatabase::families().contains(cjk));
        const QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QString system = QFontInfo(systemFont).family();
        if (system == cjk)
            QSKIP("the system font is the CJK face itself");
        const QFont font = QApplication::font();
        QCOMPARE(facesOf(font, QStringLiteral("Refresh")), QStringList{system});
        QCOMPARE(facesOf(font, QStringLiteral("刷新")), QStringList{cjk});
    }

    // The start awaited the load already; awaiting again, or beginning again
    // once the toolkit has read its fonts, changes nothing.
    void awaitingAndBeginningAgainAreHarmless()
    {
        AwaitFontConfiguration();
        BeginLoadingFontConfiguration();
        AwaitFontConfiguration();
        AwaitFontConfiguration();
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
        QVERIFY(!QFontInfo(QApplication::font()).family().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // As the program starts: the load runs beside the application object's
    // making, and the start's own look-up of the system face waits for it.
    BeforeApplication();
    QApplication app(argc, argv);
    prepareApplication();
    TestFontWarmUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontwarmup.moc"
