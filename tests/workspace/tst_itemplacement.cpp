// New item windows in the main window's item area: at least their design
// size, wholly inside the area, cascaded, never smaller than the size at which
// their controls stand apart.

#include "datasheet/sheetcommands.h"
#include "datasheet/sheetitems.h"
#include "measure/frmmeasure.h"
#include "replay/frmrecordplay.h"
#include "workspace/itemplacement.h"
#include "shell/shellfixture.h"
#include "storedwave/frmopenwaveform.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Pairs of visible controls that overlap, among the direct children of w and
// of every frame inside it (the insides of lists and scroll areas excluded).
QStringList overlaps(QWidget *w)
{
    QStringList found;
    QList<QWidget *> parents{w};
    for (QWidget *d : w->findChildren<QWidget *>())
        if ((qobject_cast<QFrame *>(d) || qobject_cast<QGroupBox *>(d)) && !qobject_cast<QAbstractScrollArea *>(d)
            && !qobject_cast<QAbstractScrollArea *>(d->parentWidget()))
            parents << d;
    for (QWidget *p : parents) {
        QList<QWidget *> kids;
        for (QWidget *k : p->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (k->isVisibleTo(w) && !k->geometry().isEmpty())
                kids << k;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().intersects(kids[j]->geometry()))
                    found << kids[i]->objectName() + QLatin1Char('/') + kids[j]->objectName();
    }
    return found;
}

// Titles as a title bar of 24 pixels draws them: the window's icon in its
// first 20 pixels and its three buttons in its last 60, the text (60 pixels
// wide) centred between them.
QRect centredTitle(qsizetype, int width)
{
    const int label = std::max(width - 80, 0);
    const int text = std::min(60, label);
    return QRect(20 + (label - text) / 2, 0, text, 24);
}

} // namespace

class TestItemPlacement : public QObject {
    Q_OBJECT

    static void checkInside(QMdiSubWindow *sub, const char *what)
    {
        const QRect area = sub->mdiArea()->viewport()->rect();
        QVERIFY2(area.contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(QLatin1String(what))
                                .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                                .arg(area.width()).arg(area.height())));
    }

private slots:
    void rectInTheArea_data()
    {
        QTest::addColumn<QSize>("want");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("others");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 0, 1000, 700);
        QTest::newRow("first") << QSize(400, 380) << QSize(200, 150) << area << 0 << QRect(0, 0, 400, 380);
        QTest::newRow("cascaded") << QSize(400, 380) << QSize(200, 150) << area << 2 << QRect(48, 48, 400, 380);
        QTest::newRow("cascade starts again") << QSize(400, 380) << QSize(200, 150) << area << 9
                                              << QRect(24, 24, 400, 380);
        QTest::newRow("moved back in") << QSize(900, 650) << QSize(200, 150) << area << 5 << QRect(100, 50, 900, 650);
        QTest::newRow("area smaller") << QSize(700, 560) << QSize(460, 280) << QRect(0, 0, 600, 400) << 3
                                      << QRect(0, 0, 600, 400);
        QTest::newRow("area below the minimum") << QSize(700, 560) << QSize(460, 280) << QRect(0, 0, 300, 200) << 1
                                                << QRect(0, 0, 460, 280);
    }
    void rectInTheArea()
    {
        QFETCH(QSize, want);
        QFETCH(QSize, minimum);
        QFETCH(QRect, area);
        QFETCH(int, others);
        QFETCH(QRect, expected);
        QCOMPARE(itemWindowRect(want, minimum, area, others), expected);
    }

    // Tiled windows fill the area in one line where their minimums let
    // them, wrap into more lines where one line is too short, and reach
    // beyond the area only when no arrangement fits.
    void tiles_data()
    {
        QTest::addColumn<QList<QSize>>("minimums");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::addColumn<QList<int>>("stacking"); // the windows from the lowest up; none: in their order
        const QSize small(100, 50);
        QTest::newRow("equal columns") << QList<QSize>{small, small, small} << QRect(0, 0, 900, 600) << true
                                       << QList<QRect>{{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}} << QList<int>();
        QTest::newRow("odd pixels to the first") << QList<QSize>{small, small} << QRect(0, 0, 901, 600) << true
                                                 << QList<QRect>{{0, 0, 451, 600}, {451, 0, 450, 600}} << QList<int>();
        QTest::newRow("a wide one keeps its minimum")
            << QList<QSize>{small, {500, 50}, small} << QRect(0, 0, 900, 600) << true
            << QList<QRect>{{0, 0, 200, 600}, {200, 0, 500, 600}, {700, 0, 200, 600}} << QList<int>();
        QTest::newRow("a high one keeps its minimum")
            << QList<QSize>{{100, 400}, small} << QRect(0, 0, 900, 600) << false
            << QList<QRect>{{0, 0, 900, 400}, {0, 400, 900, 200}} << QList<int>();
        QTest::newRow("columns too wide wrap into two lines")
            << QList<QSize>{{262, 238}, {454, 208}, {389, 218}} << QRect(0, 0, 965, 640) << true
            << QList<QRect>{{0, 0, 483, 320}, {483, 0, 482, 320}, {0, 320, 965, 320}} << QList<int>();
        QTest::newRow("rows too high wrap into two lines")
            << QList<QSize>{{100, 300}, {100, 300}, {100, 300}} << QRect(0, 0, 800, 700) << false
            << QList<QRect>{{0, 0, 400, 350}, {0, 350, 400, 350}, {400, 0, 400, 700}} << QList<int>();
        // Five windows of 400 x 300 in 940 x 470: no grid fits. Two rows,
        // 2 + 3, the second over the first's foot and its windows spread over
        // the width, show most of the least shown (170 of 300 lines of the
        // first row; 3 + 2 would show 170 x 270 of 300 x 400), whichever way
        // was asked.
        const QList<QSize> five(5, QSize(400, 300));
        const QList<QRect> twoThree{{0, 0, 470, 300}, {470, 0, 470, 300}, {0, 170, 400, 300},
                                    {270, 170, 400, 300}, {540, 170, 400, 300}};
        QTest::newRow("no grid fits: tile vertical overlaps in 2 + 3") << five << QRect(0, 0, 940, 470) << true
                                                                        << twoThree << QList<int>();
        QTest::newRow("no grid fits: tile horizontal the same") << five << QRect(0, 0, 940, 470) << false
                                                                 << twoThree << QList<int>();
        // Columns spread where they are too wide: 3 x 300 in 700, each
        // covering 100 of the one before it.
        QTest::newRow("no grid fits: three columns spread") << QList<QSize>(3, QSize(300, 380))
                                                            << QRect(0, 0, 700, 400) << true
                                                            << QList<QRect>{{0, 0, 300, 400}, {200, 0, 300, 400},
                                                                            {400, 0, 300, 400}} << QList<int>();
        // Spread evenly, the second of these would start 100 pixels into
        // the first, over its title (110 pixels of it): it starts past it,
        // and the third no further in than the second's title leaves.
        QTest::newRow("no grid fits: each window clear of the title before it")
            << QList<QSize>{{200, 380}, {500, 380}, {200, 380}} << QRect(0, 0, 700, 400) << true
            << QList<QRect>{{0, 0, 200, 400}, {110, 0, 500, 400}, {500, 0, 200, 400}} << QList<int>();
        // One window higher than the area: beside the other it would cover
        // the other's title (its middle, where it is drawn), above it too. It
        // lies first, the area's width, and the other over its foot.
        QTest::newRow("a window beyond the area: lain under the other")
            << QList<QSize>{{600, 50}, {600, 500}} << QRect(0, 0, 700, 400) << true
            << QList<QRect>{{0, 350, 700, 50}, {0, 0, 700, 500}} << QList<int>{1, 0};
        // A window too deep for any line but the first, last in order: in
        // their order, the first line would hold all four, too wide to show
        // every title. The deep one lies first; the other three over its foot,
        // each clear of the title before it.
        QTest::newRow("no grid of the windows in order shows every title")
            << QList<QSize>{{200, 100}, {200, 100}, {200, 100}, {400, 390}} << QRect(0, 0, 500, 400) << true
            << QList<QRect>{{0, 300, 200, 100}, {150, 300, 200, 100}, {300, 300, 200, 100}, {0, 0, 500, 390}}
            << QList<int>{3, 0, 1, 2};
        QTest::newRow("the area's corner") << QList<QSize>{small} << QRect(10, 20, 300, 200) << true
                                           << QList<QRect>{{10, 20, 300, 200}} << QList<int>();
    }
    void tiles()
    {
        QFETCH(QList<QSize>, minimums);
        QFETCH(QRect, area);
        QFETCH(bool, sideBySide);
        QFETCH(QList<QRect>, expected);
        QFETCH(QList<int>, stacking);
        QList<int> lying;
        QCOMPARE(tiledRects(minimums, area, sideBySide, centredTitle, nullptr, &lying), expected);
        if (stacking.isEmpty()) // in their order
            for (int i = 0; i < minimums.size(); ++i)
                stacking << i;
        QCOMPARE(lying, stacking);
    }

    // Cascaded windows: each a step right and down from the one before, so
    // that its whole title bar shows above the next; each at the size it
    // wants, smaller where it would reach past the area's right or bottom
    // edge, never below its minimum. Where the minimums leave no room for the
    // steps right they shrink; the steps down never do.
    void cascades_data()
    {
        QTest::addColumn<QList<QSize>>("wanted");
        QTest::addColumn<QList<QSize>>("minimums");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("expected");
        const QRect area(0, 0, 1000, 700);
        QTest::newRow("at the sizes wanted") << QList<QSize>(3, QSize(400, 300)) << QList<QSize>(3, QSize(200, 150))
                                             << area
                                             << QList<QRect>{{0, 0, 400, 300}, {24, 24, 400, 300}, {48, 48, 400, 300}};
        QTest::newRow("smaller at the edges") << QList<QSize>(3, QSize(990, 690)) << QList<QSize>(3, QSize(200, 150))
                                              << area
                                              << QList<QRect>{{0, 0, 990, 690}, {24, 24, 976, 676}, {48, 48, 952, 652}};
        // 960 wide in 1000: three steps of 20 right.
        QTest::newRow("steps right shrink") << QList<QSize>(3, QSize(990, 300)) << QList<QSize>(3, QSize(960, 150))
                                            << area
                                            << QList<QRect>{{0, 0, 990, 300}, {20, 24, 980, 300}, {40, 48, 960, 300}};
        QTest::newRow("no room right") << QList<QSize>(2, QSize(1200, 300)) << QList<QSize>(2, QSize(1100, 150))
                                       << area << QList<QRect>{{0, 0, 1100, 300}, {0, 24, 1100, 300}};
        // Six of at least 600 high in 700: the last reaches 20 below.
        QTest::newRow("the last ones reach below") << QList<QSize>(6, QSize(400, 650)) << QList<QSize>(6, QSize(300, 600))
                                                   << area
                                                   << QList<QRect>{{0, 0, 400, 650}, {24, 24, 400, 650},
                                                                   {48, 48, 400, 650}, {72, 72, 400, 628},
                                                                   {96, 96, 400, 604}, {120, 120, 400, 600}};
        QTest::newRow("the area's corner") << QList<QSize>(2, QSize(100, 100)) << QList<QSize>(2, QSize(50, 50))
                                           << QRect(10, 20, 300, 200)
                                           << QList<QRect>{{10, 20, 100, 100}, {34, 44, 100, 100}};
    }
    void cascades()
    {
        QFETCH(QList<QSize>, wanted);
        QFETCH(QList<QSize>, minimums);
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(cascadedRects(wanted, minimums, area, QSize(24, 24)), expected);
    }

    // Whether or not a grid fits the area at the windows' smallest sizes,
    // each window is whole inside the area and at least its minimum, and
    // each shows the start of its title bar and its title's whole text under
    // the windows that lie above it; no two share a corner. Only where no
    // grid fits do they overlap.
    void tilesOverlapInsideTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QList<QSize>>("minimums");
        QTest::addColumn<bool>("sideBySide");
        // Sizes of the item windows' frames at their smallest: a waveform,
        // a measurement, a data table, a record, a stored waveform.
        const QList<QSize> kinds{{252, 208}, {444, 178}, {379, 188}, {454, 268}, {420, 442}};
        for (const QSize area : {QSize(714, 520), QSize(654, 540), QSize(752, 520), QSize(940, 640), QSize(1180, 620)}) {
            for (const int count : {2, 3, 5, 8, 9, 12}) {
                for (const int first : {0, 3}) { // the kind of the first window
                    QList<QSize> minimums;
                    for (int i = 0; i < count; ++i)
                        minimums << kinds[(first + i) % kinds.size()];
                    for (const bool sideBySide : {true, false})
                        QTest::addRow("%dx%d, %d windows from kind %d, %s", area.width(), area.height(), count, first,
                                      sideBySide ? "tile vertical" : "tile horizontal")
                            << area << minimums << sideBySide;
                }
            }
        }
    }
    void tilesOverlapInsideTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(QList<QSize>, minimums);
        QFETCH(bool, sideBySide);
        const QRect inside(QPoint(0, 0), area);
        bool fits = false;
        QList<int> stacking;
        const QList<QRect> rects = tiledRects(minimums, inside, sideBySide, centredTitle, &fits, &stacking);
        QCOMPARE(rects.size(), minimums.size());
        QList<int> each = stacking;
        std::sort(each.begin(), each.end());
        for (int i = 0; i < each.size(); ++i)
            QCOMPARE(each[i], i); // every window once
        for (qsizetype k = 0; k < stacking.size(); ++k) {
            const int i = stacking[k];
            const QRect r = rects[i];
            const QString where = QStringLiteral("window %1 at %2,%3 %4x%5").arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            QVERIFY2(inside.contains(r), qPrintable(where));
            QVERIFY2(r.width() >= minimums[i].width() && r.height() >= minimums[i].height(), qPrintable(where));
            // The start of its title bar, 80 x 20 at its top left, and the
            // title's text.
            const QRect start(r.topLeft(), QSize(80, 20));
            const QRect text = centredTitle(i, r.width()).translated(r.topLeft());
            for (qsizetype above = k + 1; above < stacking.size(); ++above) {
                const QRect &over = rects[stacking[above]];
                const QString under = where + QStringLiteral(" under %1").arg(stacking[above]);
                QVERIFY2(!over.intersects(start), qPrintable(under));
                QVERIFY2(!over.intersects(text), qPrintable(under));
                QVERIFY2(over.topLeft() != r.topLeft(), qPrintable(where));
            }
            if (fits)
                for (qsizetype j = 0; j < rects.size(); ++j)
                    QVERIFY2(j == i || !rects[j].intersects(r), qPrintable(where));
        }
    }

    void newWindowsOpenAtTheirDesignSizeInsideTheArea()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->resize(1600, 1000);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        f.clock.advance(10);

        AddNewItem(SheetItemKind::Measure);
        AddNewItem(SheetItemKind::Replay);
        AddNewItem(SheetItemKind::Measure);
        AddNewItem(SheetItemKind::Replay);
        AddNewItem(SheetItemKind::StoredWave);
        f.clock.advance(600);
        QCoreApplication::processEvents();
        const QList<QWidget *> windows{measureWindow(0), ReplayWindow(0), measureWindow(1), ReplayWindow(1),
                                       StoredWaveWindow(0)};
        QList<QPoint> corners;
        for (QWidget *win : windows) {
            QVERIFY(win);
            auto *sub = qobject_cast<QMdiSubWindow *>(win->parentWidget());
            QVERIFY(sub);
            checkInside(sub, qPrintable(win->objectName()));
            QVERIFY(!corners.contains(sub->pos())); // cascaded, not on top of each other
            corners << sub->pos();
            // At least the design size, and no smaller than its minimum.
            const QSize design = qobject_cast<frmMeasure *>(win)       ? QSize(376, 346)
                                 : qobject_cast<frmOpenWaveform *>(win) ? QSize(812, 569)
                                                                        : QSize(640, 520);
            QVERIFY2(win->width() >= design.width() && win->height() >= design.height(),
                     qPrintable(QStringLiteral("%1 opened at %2x%3").arg(win->objectName()).arg(win->width()).arg(win->height())));
            QVERIFY2(overlaps(win).isEmpty(), qPrintable(overlaps(win).join(QStringLiteral(", "))));

            // Made as small as its frame allows, its controls still stand apart.
            sub->resize(1, 1);
            QCoreApplication::processEvents();
            QVERIFY(sub->width() > 1 && sub->height() > 1);
            QVERIFY2(overlaps(win).isEmpty(), qPrintable(overlaps(win).join(QStringLiteral(", "))));
        }
        w->close();
    }

    void aSmallAreaKeepsTheWindowInside()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        f.clock.advance(10);
        AddNewItem(SheetItemKind::Replay);
        AddNewItem(SheetItemKind::Measure);
        f.clock.advance(600);
        QCoreApplication::processEvents();
        for (QWidget *win : QList<QWidget *>{ReplayWindow(0), measureWindow(0)}) {
            QVERIFY(win);
            auto *sub = qobject_cast<QMdiSubWindow *>(win->parentWidget());
            QVERIFY(sub);
            checkInside(sub, qPrintable(win->objectName()));
            QVERIFY(overlaps(win).isEmpty());
        }
        w->close();
    }
};

QTEST_MAIN(TestItemPlacement)
#include "tst_itemplacement.moc"
