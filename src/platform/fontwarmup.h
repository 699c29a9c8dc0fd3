#pragma once
// The system's font configuration loaded on a thread of its own from the
// program's first moment. Reading it (the configuration files, and the cache
// that lists every font installed) is the largest part of the toolkit's first
// look at a font, several milliseconds; begun before the application object
// exists, it runs while the connection to the window system is made, and the
// first look finds it done.
//
// Where the toolkit reads no such configuration (no font configuration
// library in the process) nothing is begun, and the first look pays as it
// would have.

// Begins the load. Call it once, before the application object is made.
void BeginLoadingFontConfiguration();

// Waits for the load begun, if any; at once when none was begun or it has
// been awaited already. Call it before the toolkit's first look at a font
// (two loads side by side would each do the whole work).
void AwaitFontConfiguration();
