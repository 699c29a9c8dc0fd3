#pragma once
// The save dialog of the item windows' exports (the measure and the wave data
// windows): "Export File", offering Excel, text and any files, in the
// language in force.

#include <QString>

// The file the user chose to export to, with the suffix of the chosen type
// (ChosenSavePath); an empty text when the dialog was cancelled or closed.
QString ChooseExportPath();
