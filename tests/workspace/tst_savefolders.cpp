// Every save and export meets a folder that does not exist the same way: the
// file is not written, the folder is not made, and one message with the
// critical icon says so in the program's own words, in the language in
// force, naming the file.
#include "link/linkfixture.h"

#include "controller/ctrlcommands.h"
#include "datasheet/sheetcommands.h"
#include "measure/frmmeasure.h"
#include "platform/print/pictureoutput.h"
#include "wave/frmdata.h"
#include "wave/waveprint.h"

#include <QDir>
#include <QImage>
#include <QToolButton>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

QImage redPicture()
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture;
}

// Each route as the user takes it: the dialog has already been told to
// answer with the file; the route runs its command.
using Route = std::function<void(int lang)>;

} // namespace

Q_DECLARE_METATYPE(Route)

class TestSaveFolders : public QObject {
    Q_OBJECT

private slots:
    void missingFolderIsRefused_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Route>("route");
        struct Row {
            const char *tag;
            const char *name;
            Route route;
        };
        const Row rows[] = {
            {"panel picture export", "panel.bmp", [](int lang) { ExportPanelPicture(redPicture(), lang); }},
            {"waveform picture export", "wave.bmp", [](int lang) { ExportWavePicture(redPicture(), lang); }},
            {"data table export", "table.xls",
             [](int) {
                 frmData *w = ShowDataWindow(0);
                 QVERIFY(w);
                 w->cmdExport->click();
                 delete w->frame();
             }},
            {"measure export", "measure.xls",
             [](int) {
                 frmMeasure *w = ShowMeasureWindow(0);
                 QVERIFY(w);
                 w->cmdExport->click();
                 delete w->frame();
             }},
            {"data sheet Save As", "sheet.kvd",
             [](int) {
                 QTreeWidget pane;
                 setDataSheetTree(&pane);
                 DataSheetPaneLoaded();
                 const SaveOutcome outcome = SaveDataSheetAs();
                 setDataSheetTree(nullptr);
                 QCOMPARE(outcome, SaveOutcome::Failed);
             }},
            {"control file Save As", "settings.rmt", [](int) { QCOMPARE(CtrlSaveAs(), SaveOutcome::Failed); }},
        };
        for (const Row &r : rows)
            for (const int lang : {1, 0})
                QTest::addRow("%s, %s", r.tag, lang ? "English" : "Chinese")
                    << lang << QString::fromLatin1(r.name) << r.route;
    }
    void missingFolderIsRefused()
    {
        QFETCH(int, lang);
        QFETCH(QString, name);
        QFETCH(Route, route);
        LinkFixture f(lang);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("missing"));
        const QString path = QDir(folder).filePath(name);
        f.fakeUi.answerFile(path);
        route(lang);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!QFileInfo::exists(folder), "the folder was made");
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().at(0).icon, MsgIcon::Critical);
        const QString shown = QDir::toNativeSeparators(path);
        QCOMPARE(f.fakeUi.messages().at(0).text,
                 lang ? QStringLiteral("The file %1 could not be written: the folder does not exist").arg(shown)
                      : QStringLiteral("无法写入文件 %1：文件夹不存在").arg(shown));
    }
};

QTEST_MAIN(TestSaveFolders)
#include "tst_savefolders.moc"
