#include "SaveState.h"

namespace {

// One overload per event, none for all: an event added without saying
// whether it changes the file fails to compile.
struct Changes {
    bool* unsaved;
    // Everything that writes into the protocol's rows but a start: the totals
    // and places it empties come back with "Berechnen".
    void operator()(const RaceEvents::Finish&) { *unsaved = true; }
    void operator()(const RaceEvents::EditCell&) { *unsaved = true; }
    void operator()(const RaceEvents::Replace&) { *unsaved = true; }
    void operator()(const RaceEvents::DeleteRow&) { *unsaved = true; }
    void operator()(const RaceEvents::Compute&) { *unsaved = true; }
    // An opened file is saved as it stands; a cleared protocol has nothing to lose.
    void operator()(const RaceEvents::NewProtocol& e) {
        *unsaved = e.kind == NewProtocolKind::StartersTakenOver ||
                   ((e.kind == NewProtocolKind::Restored || e.kind == NewProtocolKind::Snapshot) &&
                    e.unsaved);
    }
    // The run's state and the title are no part of the protocol's file.
    void operator()(const RaceEvents::Start&) {}
    void operator()(const RaceEvents::Stop&) {}
    void operator()(const RaceEvents::FalseStart&) {}
    void operator()(const RaceEvents::SetTitle&) {}
    void operator()(const RaceEvents::ChooseRun&) {}
    void operator()(const RaceEvents::SetLock&) {}
    void operator()(const RaceEvents::PickStartNumber&) {}
    void operator()(const RaceEvents::StarterListClosed&) {}
};

} // namespace

void SaveState::follow(const RaceEvent& event) {
    std::visit(Changes{&m_unsaved}, event);
}
