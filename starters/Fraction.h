#pragma once

#include "NumberFormat.h"

// `value` (not negative) as a fraction section shows it ("# ?/?", "?/8",
// "# ??/100"): the whole part, then the rest as the nearest fraction whose
// denominator has as many digits as the code gives, or over the code's fixed
// denominator.
QString showFraction(const NumberFormat::Section& s, double value);
