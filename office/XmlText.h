#pragma once

#include <QString>

// The text without the characters XML 1.0 cannot hold (controls other than
// tab, line feed and carriage return; U+FFFE and U+FFFF; lone surrogates):
// one of them would make the whole document unreadable.
QString xmlText(const QString& text);
