#pragma once
// The controller tree's direct actions: the nodes that act on the instrument
// at once, without a dialog. Lines go through instrumentLines(), pauses
// through appClock() (without processing events).
//
// Read-backs keep a member's text when a reply is empty or cannot be
// converted (a zero scale gives no level, never "inf"): the node is written
// with the text the member then holds.

// ":AUTO", the busy pointer, 4000 ms, then the pane's Download; the pointer
// is back to normal afterwards, also when the download is refused.
void AutoSet();
// ":TRIG%50", then the source and level of the current trigger method read
// back into the settings and the Source and Level nodes (both channels under
// the alternate trigger; nothing more for PATTERN and DURATION). A read-back
// that is not valid ends it: the tree keeps what it showed, and one message
// says that the command went out and its value could not be confirmed.
void SetTrigTo50();
// ":FORCETRIG".
void ForceTrigger();
// ":LA:POSITION:RESET", 100 ms, both group sizes read back; the two size
// nodes and the sixteen position nodes show the sizes and the positions the
// instrument gave its channels. A size that did not come or is not valid
// keeps its member (the positions follow it); one that is not valid is told
// once, as a value the reset's command could not confirm.
void LaPositionReset();
// ":DISPLAY:CLEAR".
void DisplayClear();
