#include "SaveState.h"

namespace {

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
    void operator()(const auto&) {}
};

} // namespace

void SaveState::follow(const RaceEvent& event) {
    std::visit(Changes{&m_unsaved}, event);
}
