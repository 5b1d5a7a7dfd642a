#pragma once

// Open files the program keeps for itself whatever visitors of the live
// results do: the journal, saves, its dialogs and the display's connection.
inline constexpr int kReservedDescriptors = 64;
// What a file dialog, a save or an export may open at most at once.
inline constexpr int kDescriptorsForAFile = 16;

// How many files this process may have open; a large number where the system
// sets no such limit (Windows).
int descriptorLimit();
// How many more it may open now.
int freeDescriptors();
// Throws AppError, naming what cannot be done, when fewer than
// kDescriptorsForAFile are free: a dialog without them would hang the window.
void requireFreeDescriptors();
