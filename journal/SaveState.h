#pragma once

#include "protocol/RaceEvent.h"

// Whether the protocol has changes its file does not have: the journal knows,
// from the events since the last "Gespeichert", and a normal end that leaves
// such changes is noted, so that they are offered again at the next start.
class SaveState {
public:
    void follow(const RaceEvent& event);
    void saved() { m_unsaved = false; }
    bool unsaved() const { return m_unsaved; }

private:
    bool m_unsaved = false;
};
