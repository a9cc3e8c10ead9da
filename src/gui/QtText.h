// Texts between the core (UTF-16 in std::u16string) and Qt. Paths keep the core's form:
// a byte of a file name that is not UTF-8 is a lone surrogate, which QString carries
// unchanged; only what is shown replaces it.
#pragma once

#include <QString>

#include "text/ProgramTexts.h"
#include "util/TextUtils.h"

namespace veltrano::gui {

inline QString Q(const Text& text) { return QString::fromStdU16String(text); }
inline Text T(const QString& text) { return text.toStdU16String(); }
// A text of the windows from the program's table.
inline QString Q(TTextId id) { return Q(ProgramText(id)); }

// For display: the bytes of a non-UTF-8 name become U+FFFD.
inline QString Shown(const Text& text) {
  QString s = Q(text);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !s[i - 1].isHighSurrogate())) s[i] = QChar(0xFFFD);
  }
  return s;
}

}  // namespace veltrano::gui
