#pragma once
// The transfer engine's program-wide state: the buffers the bulk reads fill
// and the requesting windows copy from, the progress values the dialog and
// the waveform window share, and the hooks through which the engine reaches
// windows that are built elsewhere (each does nothing until its owner
// installs it).
//
// Lives in app().xfer; resetApp() gives the start-up values.

#include "common/measdoc.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

// The longest sleep of one turn of a window's wait for TransferDone (the
// transfer's end is an event and wakes the wait at once).
inline constexpr int TransferWaitMs = 100;

struct TransferData {
    // WorkPts has indexes 0..8192; a block is stored from index 1, so one
    // block yields at most MaxPoints points.
    static constexpr int WorkPtsSize = 8193;
    static constexpr int MaxPoints = WorkPtsSize - 1;
    // TimeText and ValueText have indexes 0..17000 once the first data table
    // is built (empty until then); row k is index k.
    static constexpr int TextRows = 17001;

    // The setup block and the raw points of the last block live with the
    // link (app().link.LastSetup, app().link.WorkPts), whose reads fill them.
    qint32 WorkCount = 0;                       // points the last block left in WorkPts

    MeasTable MeasSlot;                         // measurement request: the eighteen values
    QString MeasInfo;                           // info line of the last measurement or data table
    QStringList TimeText;                       // data table: time of row k
    QStringList ValueText;                      // data table: voltage of row k
    qint32 PointCount = 0;                      // data table: number of rows
    // The commit point of a transfer: at the end of the dialog's dispatcher,
    // after the request's last line and the closing pause, still inside the
    // request's exchange. One rule judges every request there:
    //   RequestComplete = RequestWhole && the exchange neither failed nor was
    //   abandoned (Stop, Disconnect, closing) up to that point.
    // When it holds, RequestCommit (what the request read, staged) and then
    // RequesterCommit (what the requesting window takes: its item's readings,
    // HasData, the sheet's Modified; the settings download's inverts and the
    // control file's Modified) run together, with no event handled between
    // them; otherwise neither runs, and nothing the user sees has changed.
    // After the point nothing undoes what was committed.
    //
    // The request got every reply and block it needed, each valid (set by
    // the request; false until it says so).
    bool RequestWhole = false;
    // The last transfer passed its commit point (see above).
    bool RequestComplete = false;
    std::function<void()> RequestCommit;
    std::function<void()> RequesterCommit;
    // A dispatcher runs a request: its commit waits for the commit point.
    bool Dispatching = false;
    // The request in hand has been committed (a request may commit before
    // its last courtesy line: the dispatcher's commit then does nothing).
    bool Committed = false;

    qint16 ProgressStep = 1;                    // added to the bar on each progress tick
    double ProgressCeiling = 0.0;               // waveform request: what the source being read may reach
    qint16 WavePercent = 0;                     // percentage shown in the requesting waveform window

    bool SaveBusy = false;                      // a CSV export is writing its file

    // Hooks (replaceable; empty = nothing happens).
    // Writes WavePercent into the progress label of waveform window slot.
    std::function<void(int slot)> ShowWaveLoadPercent;
    // Hides the progress picture of waveform window slot when its request ends.
    std::function<void(int slot)> HideWaveProgress;
    // Gives controller tree node (group, item) the text; the X-Y rule uses
    // nodes (2, 2) and (3, 2).
    std::function<void(int group, int item, const QString &text)> SetCtrlTreeNodeText;
    // Runs the settings upload (kind 22) or download (kind 23).
    std::function<void(int kind)> SettingsTransfer;
};
