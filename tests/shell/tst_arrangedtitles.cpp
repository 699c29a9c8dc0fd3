// The Window menu's arrangements leave every item window's title in view, in
// both languages: Cascade whichever window is being worked in, Tile where the
// windows cannot all show whole. Titles are judged from the frames' own
// drawing (support/titlesinview.h), not from where the arrangement thinks
// they are drawn.

#include "datasheet/sheetcommands.h"
#include "datasheet/sheetitems.h"
#include "shell/shellfixture.h"
#include "support/titlesinview.h"
#include "texts/loadlanguage.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

namespace {

// The item windows of a sheet of count items, every kind in turn.
void addItems(ShellFixture &f, int count)
{
    const SheetItemKind kinds[] = {SheetItemKind::Wave, SheetItemKind::Measure, SheetItemKind::Data,
                                   SheetItemKind::Replay, SheetItemKind::StoredWave};
    for (int i = 0; i < count; ++i)
        AddNewItem(kinds[i % 5]);
    f.clock.advance(600);
    QCoreApplication::processEvents();
}

// A main window of the given size, on screen, holding the item windows of
// count items (none when it did not come on screen).
std::unique_ptr<frmMain> mainWithItems(ShellFixture &f, QSize size, int count)
{
    auto main = f.loadMain();
    main->resize(size);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get()))
        return nullptr;
    f.clock.advance(10);
    addItems(f, count);
    return main;
}

QByteArray languageName(int lang)
{
    return lang == LanguageChinese ? QByteArrayLiteral("Chinese") : QByteArrayLiteral("English");
}

QString placeOf(QMdiSubWindow *w)
{
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(w->windowTitle())
        .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
}

} // namespace

class TestArrangedTitles : public QObject {
    Q_OBJECT

private slots:
    // Cascade with each window in turn the one being worked in: it ends the
    // cascade, on top, with its whole title bar (title and buttons) in view;
    // every other window's title shows above the next one's, and stays in
    // view; the same window is still the active one.
    void cascadeShowsEveryTitle_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        for (const int lang : {LanguageEnglish, LanguageChinese}) {
            const QByteArray l = languageName(lang);
            for (const int count : {2, 3, 5})
                QTest::addRow("%s, %d windows, 1280x800", l.constData(), count) << lang << count << QSize(1280, 800);
            QTest::addRow("%s, 9 windows, 1600x1000", l.constData()) << lang << 9 << QSize(1600, 1000);
            QTest::addRow("%s, 9 windows, 1280x800", l.constData()) << lang << 9 << QSize(1280, 800);
            QTest::addRow("%s, 8 windows, 960x600", l.constData()) << lang << 8 << QSize(960, 600);
        }
    }
    void cascadeShowsEveryTitle()
    {
        QFETCH(int, lang);
        QFETCH(int, count);
        QFETCH(QSize, size);
        ShellFixture f(lang);
        auto main = mainWithItems(f, size, count);
        QVERIFY(main);
        QMdiArea *area = main->mdiArea();
        const QList<QMdiSubWindow *> windows = area->subWindowList();
        QCOMPARE(windows.size(), count);
        for (QMdiSubWindow *active : windows) {
            area->setActiveSubWindow(active);
            main->action(QStringLiteral("mnuWindowCascade"))->trigger();
            QCoreApplication::processEvents();
            const QString which = QStringLiteral("%1 active").arg(active->windowTitle());
            const QStringList hidden = hiddenTitles(area);
            QVERIFY2(hidden.isEmpty(), qPrintable(which + QStringLiteral(": ") + hidden.join(QStringLiteral("; "))));
            QCOMPARE(area->activeSubWindow(), active);
            const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
            QVERIFY2(stack.last() == active, qPrintable(which + QStringLiteral(", on top: ") + stack.last()->windowTitle()));
            // The cascade's last step: below and not left of every other.
            for (QMdiSubWindow *w : windows)
                QVERIFY2(w == active || (w->y() < active->y() && w->x() <= active->x()),
                         qPrintable(which + QStringLiteral(": ") + placeOf(w) + QStringLiteral(", ") + placeOf(active)));
            const QRect bar(active->pos(), QSize(active->width(), active->contentsMargins().top()));
            QVERIFY2(area->viewport()->rect().contains(bar), qPrintable(which + QStringLiteral(": ") + placeOf(active)));
            // The others in the order they were opened, each one step on.
            QMdiSubWindow *previous = nullptr;
            for (QMdiSubWindow *w : windows) {
                if (w == active)
                    continue;
                if (previous)
                    QVERIFY2(w->y() > previous->y(), qPrintable(which + QStringLiteral(": ") + placeOf(w)));
                previous = w;
            }
        }
        main->close();
    }

    // A minimised window stays as Qt leaves it: where it lay, minimised; the
    // others cascade without it.
    void cascadeLeavesMinimisedWindows()
    {
        ShellFixture f;
        auto main = mainWithItems(f, QSize(1280, 800), 4);
        QVERIFY(main);
        QMdiArea *area = main->mdiArea();
        const QList<QMdiSubWindow *> windows = area->subWindowList();
        windows[1]->showMinimized();
        QCoreApplication::processEvents();
        const QRect minimised = windows[1]->geometry();
        area->setActiveSubWindow(windows[0]);
        main->action(QStringLiteral("mnuWindowCascade"))->trigger();
        QCoreApplication::processEvents();
        QVERIFY(windows[1]->isMinimized());
        QCOMPARE(windows[1]->geometry(), minimised);
        QCOMPARE(area->activeSubWindow(), windows[0]);
        // Two, three, then the active one: a step each, from the top left.
        QCOMPARE(windows[2]->pos(), QPoint(0, 0));
        QCOMPARE(windows[3]->y(), windows[2]->y() + windows[2]->contentsMargins().top());
        QCOMPARE(windows[0]->y(), windows[3]->y() + windows[3]->contentsMargins().top());
        const QStringList hidden = hiddenTitles(area);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
        main->close();
    }

    // Tiled in main windows too small for the windows to show whole (eight
    // in 960 x 600, whose least widths run to about 450 pixels) and at the
    // sizes a screen gives them, either way, in both languages: every window
    // inside the area, at least its minimum, and every title readable under
    // the windows above it; no scroll bar.
    void tileShowsEveryTitle_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBySide");
        for (const int lang : {LanguageEnglish, LanguageChinese}) {
            const QByteArray l = languageName(lang);
            for (const QSize size : {QSize(960, 600), QSize(1280, 800), QSize(1600, 1000)})
                for (const int count : {5, 8})
                    for (const bool sideBySide : {true, false})
                        QTest::addRow("%s, %d windows, %dx%d, %s", l.constData(), count, size.width(), size.height(),
                                      sideBySide ? "tile vertical" : "tile horizontal")
                            << lang << count << size << sideBySide;
        }
    }
    void tileShowsEveryTitle()
    {
        QFETCH(int, lang);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(bool, sideBySide);
        ShellFixture f(lang);
        auto main = mainWithItems(f, size, count);
        QVERIFY(main);
        QMdiArea *area = main->mdiArea();
        main->action(sideBySide ? QStringLiteral("mnuWindowTileVertical") : QStringLiteral("mnuWindowTileHorizontal"))
            ->trigger();
        f.clock.advance(10);
        QCoreApplication::processEvents();
        const QRect view = area->viewport()->rect();
        for (QMdiSubWindow *w : area->subWindowList()) {
            QVERIFY2(view.contains(w->geometry()), qPrintable(placeOf(w)));
            QVERIFY2(w->width() >= w->minimumWidth() && w->height() >= w->minimumHeight(), qPrintable(placeOf(w)));
        }
        const QStringList hidden = hiddenTitles(area);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        main->close();
    }

    // Tiled, either way, in a main window too narrow for one item window:
    // the windows reach past the area's right edge and the area scrolls
    // sideways, its horizontal scroll bar taking its room from the height;
    // the windows fit the height that is left, and no vertical scroll bar
    // shows beside the horizontal one.
    void tileTooNarrowForOneWindowScrollsOneWay_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBySide");
        for (const QSize size : {QSize(300, 600), QSize(340, 700), QSize(360, 650), QSize(380, 800), QSize(420, 900),
                                 QSize(440, 1000)})
            for (const int count : {1, 2})
                for (const bool sideBySide : {true, false})
                    QTest::addRow("%d windows, %dx%d, %s", count, size.width(), size.height(),
                                  sideBySide ? "tile vertical" : "tile horizontal")
                        << count << size << sideBySide;
    }
    void tileTooNarrowForOneWindowScrollsOneWay()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(bool, sideBySide);
        ShellFixture f;
        auto main = mainWithItems(f, size, count);
        QVERIFY(main);
        QMdiArea *area = main->mdiArea();
        const QList<QMdiSubWindow *> windows = area->subWindowList();
        QVERIFY(std::any_of(windows.begin(), windows.end(), [area](QMdiSubWindow *w) {
            return w->minimumSizeHint().expandedTo(w->minimumSize()).width() > area->contentsRect().width();
        }));
        main->action(sideBySide ? QStringLiteral("mnuWindowTileVertical") : QStringLiteral("mnuWindowTileHorizontal"))
            ->trigger();
        f.clock.advance(10);
        QCoreApplication::processEvents();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        const QRect view = area->viewport()->rect();
        for (QMdiSubWindow *w : windows)
            QVERIFY2(w->geometry().top() >= view.top() && w->geometry().bottom() <= view.bottom(), qPrintable(placeOf(w)));
        main->close();
    }

    // The judge itself: a window laid over another's title bar right of
    // where its text is drawn, or over the rest of it below its title bar,
    // leaves its title readable; one over the middle of its text hides it.
    void aTitleUnderAnotherWindowIsHidden()
    {
        ShellFixture f;
        auto main = mainWithItems(f, QSize(1280, 800), 2);
        QVERIFY(main);
        QMdiArea *area = main->mdiArea();
        QMdiSubWindow *under = area->subWindowList()[0];
        QMdiSubWindow *over = area->subWindowList()[1];
        under->setGeometry(0, 0, 600, 400);
        over->raise();
        const QRect ink = titleInk(under);
        QVERIFY2(ink.left() > 150 && ink.right() < 450, qPrintable(QStringLiteral("%1..%2").arg(ink.left()).arg(ink.right())));
        over->move(0, under->contentsMargins().top());
        QCoreApplication::processEvents();
        QVERIFY2(hiddenTitles(area).isEmpty(), qPrintable(hiddenTitles(area).join(QStringLiteral("; "))));
        over->move(ink.right() + 1, 0);
        QCoreApplication::processEvents();
        QVERIFY2(hiddenTitles(area).isEmpty(), qPrintable(hiddenTitles(area).join(QStringLiteral("; "))));
        over->move(ink.center().x(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(hiddenTitles(area).size(), 1);
        QVERIFY(hiddenTitles(area).first().startsWith(under->windowTitle()));
        main->close();
    }
};

QTEST_MAIN(TestArrangedTitles)
#include "tst_arrangedtitles.moc"
