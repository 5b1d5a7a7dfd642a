#include "LineEdges.h"

#include "platform/ModemStatus.h"

namespace {

// The edges of one line to go through: the count since the last look, made
// to agree with the status (an edge the status shows but the count not yet).
int edgesOf(quint32 count, quint32& consumed, bool changed) {
    int n = std::max(0, int(qint32(count - consumed)));
    if (n % 2 != int(changed))
        ++n;
    consumed += quint32(n);
    // A bouncing barrier: its first pulse counts, the rest do nothing more.
    return std::min(n, n % 2 ? 3 : 4);
}

} // namespace

QList<quint32> wordsBetween(quint32 before, quint32 after, const ModemLines::Counts& counts,
                            ModemLines::Counts& consumed) {
    QList<quint32> words;
    quint32 word = before;
    const auto toggle = [&](quint32 bit, int edges) {
        for (int i = 0; i < edges; ++i)
            words << (word ^= bit);
    };
    toggle(kCtsOn, edgesOf(counts.cts, consumed.cts, (before ^ after) & kCtsOn));
    toggle(kDsrOn, edgesOf(counts.dsr, consumed.dsr, (before ^ after) & kDsrOn));
    if (word != after) // ring and carrier, which are not counted
        words << after;
    return words;
}
