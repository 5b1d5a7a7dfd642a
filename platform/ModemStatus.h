#pragma once

#include <QtGlobal>

// Modem status bits as Windows reports them; the barrier logic reads these.
inline constexpr quint32 kCtsOn = 0x10;
inline constexpr quint32 kDsrOn = 0x20;
inline constexpr quint32 kRingOn = 0x40;
inline constexpr quint32 kCarrierOn = 0x80;
