#pragma once

class ConfirmDialog;
class TimingDesk;

// The questions the timing desk asks before it clears, changes a booked time
// or removes participants, put by the window's confirmation dialog.
void askThrough(ConfirmDialog& confirm, TimingDesk& desk);
